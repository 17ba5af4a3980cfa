// GameController: runs the game. It starts the run, loads the level the player record
// names, plays the level's stages through the erasing engine, declares the win, advances
// the player's level and moves on to the next level.
//
// One lives in the main scene with its collaborators set in the scene file. At creation
// it picks the language, loads the player record, asks the HUD for the loading sequence
// and, when the bar is full, loads the first level:
//     player level L -> designed level E (wrapping past the catalogue's end)
//     -> sub-scene "LevelSubscene_<s>" loaded additively (the previous one unloaded)
//     -> the sub-scene's SubLevelPoolController hands over its templates
//     -> template p instantiated, stage 0 started.
// Sound behaviour around bad content: a catalogue that cannot wrap, is missing or names a
// sub-scene that is no scene gives one error line at start-up and no level is ever started;
// a level whose indices point past its sub-scene's list, whose template fails or has no
// playable stage gives one error line naming the level and its file and is not started; a
// sub-scene that never hands over gives one error line after kHandOverTimeout seconds and
// the cover comes down. While no level of the run has been shown, the first such line is
// the run's startProblem() (the app shows it and exits with 2); later it shows as a toast.
// Only one level load runs at a time: a next press or reload arriving meanwhile is ignored.
// Hints: HintButton asks for a rewarded ad; its reward puts the stage into hint mode (the
// eraser works on the stage's hint layers only, invalid points are forgiven, the layers
// pulse) unless the level was cleared, reloaded or changed while the ad played. The ad
// manager counts every rewarded ad itself and a granted hint counts it once more (2 per
// hint ad), sending the seven-ads event when its own increment makes the count 7.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/gfx/ParticleSystem.h"
#include "erase/EraserProperty.h"
#include "erase/ErasingController.h"
#include "game/GameHud.h"
#include "game/GameState.h"
#include "game/HintController.h"
#include "game/LevelCatalogue.h"
#include "game/LevelController.h"
#include "game/TutorialController.h"
#include "localization/LocalizeManager.h"

namespace scr {

class GameController : public eng::Component {
public:
    // The session's game controller (kept in the game context), or null.
    static GameController* Current();

    std::shared_ptr<LevelIndexData> levelIndexData;
    eng::Ref<ErasingController> erasingController;
    eng::Ref<HintController> hintController;
    eng::Ref<GameHud> canvasController;
    eng::Ref<TutorialController> tutorialController;
    eng::Ref<eng::ParticleSystem> particleConfetti;
    std::shared_ptr<EraserPropertyPool> eraserPropertyPool;
    eng::Ref<LocalizeManager> localizeManager;

    // Where the hint's rewarded ad comes from when set (the built-in player's scripted
    // ads); unset, the advertising manager shows one. Same contract: one of the two runs.
    std::function<void(std::function<void()> succeeded, std::function<void()> failed)> rewardedAdOverride;

    static constexpr float kHandOverTimeout = 10.0f;  // seconds of real time

    // Designed level played at player level `level` with `maxLevel` designed levels.
    static int EffectiveLevel(int level, int maxLevel);
    // Whether a level change to player level `level` asks for an interstitial: not from a
    // rate level nor the one after it (when locked), nor below the start level.
    static bool WantsInterstitial(int level);

    void StartLevel();
    eng::Routine LoadLevel();
    // The sub-scene's pool controller hands over its templates. `fromScene` is the name of
    // the sub-scene it lives in; a hand-over from any other than the one last asked for
    // is ignored.
    void SetCurrentLevelPrefabs(const std::vector<std::shared_ptr<eng::Template>>& prefabList,
                                const std::string& fromScene);
    void StartLevelStage();
    void OnStageCompleted();
    void NextLevel();
    void ReloadLevel();
    void HintButton();
    // The two answers to the hint's ad; `levelSerial` is levelSerial() when it was asked.
    void OnHintRewarded(int levelSerial);
    void OnHintAdFailed();
    void ClearHint();
    void ErasePointerDown();
    void ErasePointerUp();
    void ClearLevel();
    void DestroyLevelInstance();
    void ClearDetectPoints();
    void CheckClearRenderTexture();
    void ResetConfetti();
    void SetupLanguage();

    // Live reload: starts the level again from `tpl` (its file read anew) at the stage it
    // was on, the earlier stages solved. False, with the level left playing as it was,
    // when `tpl` cannot be made or has fewer stages, or no level is on.
    bool RestartLevelFrom(std::shared_ptr<eng::Template> tpl);
    // The HUD's level line and description again (after the texts changed).
    void RefreshHud();
    const std::shared_ptr<eng::Template>& levelTemplate() const { return levelTemplate_; }
    // State for the HUD, tools and tests.
    const std::shared_ptr<GameState>& state() const { return gameState; }
    LevelController* level() const { return levelController.get(); }
    int stageIndex() const { return levelStageIndex; }
    int loadedSubscene() const { return previousSubsceneIndex; }
    bool loading() const { return loading_; }
    // A level can be played: made, its first stage started, no load under way and no HUD
    // loading sequence over it.
    bool LevelReady() const;
    bool hintActive() const { return isHint; }
    bool hintUsed() const { return useHint; }
    bool tutorialLevel() const { return tutorial; }
    // Changes whenever the level on screen is cleared, so a late answer can tell.
    int levelSerial() const { return levelSerial_; }
    // Empty while the catalogue can be played.
    const std::string& catalogueProblem() const { return catalogueProblem_; }
    // Why the run cannot play at all (a catalogue that cannot be played, or a first level
    // that cannot start), in one line naming the file; empty once a level has been shown.
    const std::string& startProblem() const { return startProblem_; }

    void Awake() override;
    void OnDestroy() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    bool BeginLoad();
    // Instantiates template `subIndex` of the handed-over list; false (one error line) when
    // the level cannot be played.
    bool InstantiateLevel(int effective, int subIndex);
    // Decodes the art of `level` while this one plays, so that loading it finds the art
    // ready, with the files of its sub-scene when that is another one; all of it is held
    // until the next call.
    void PreloadLevelArt(int level);
    // A level that cannot start: its line (see startProblem).
    void CannotStart(const std::string& line);
    eng::Routine PreloadFirstLevel();

    eng::Ref<LevelController> levelController;
    std::vector<std::shared_ptr<eng::Template>> levelPrefabArray;
    int previousSubsceneIndex = -1;
    bool isHint = false;
    bool useHint = false;
    bool tutorial = false;
    float startTime = 0;
    float winTime = 0;
    int levelStageIndex = 0;
    std::shared_ptr<GameState> gameState = std::make_shared<GameState>();

    bool loading_ = false;
    int levelSerial_ = 0;
    // When and on which frame the current load began, for the "ready" line.
    std::chrono::steady_clock::time_point loadBegan_;
    long loadBeganFrame_ = 0;
    std::string requestedScene_;
    std::string catalogueProblem_;
    std::string startProblem_;
    bool levelShown_ = false;
    std::vector<std::shared_ptr<void>> nextLevelArt_;
    std::shared_ptr<eng::Template> levelTemplate_;
};

}  // namespace scr
