// CanvasController: the main screen. It owns the start-up loading screen, the level title
// and description, the hint and next buttons, the settings fan-out (sound, music,
// language), the back key, the cover that hides a level change, and the entry points of
// the popups. It holds no game rules: the game controller tells it when a stage starts and
// when a level is won, and gives it the callbacks for a hint, the next level and a reload.
//
// Everything is laid out in the HUD template (content/ui/hud.json) and its buttons are bound
// there to the operations below ("CanvasController.ButtonPressNext", ...).
// A dialog counts as open while its object is active. The level grids are named by their
// objects; the HUD opens one by calling its "Show" operation. The eraser popup is faded
// through its EraserPopup's canvasGroup, and reads the player record before each fade-in.
// Gates: every button press that starts an animation closes its gate until the animation
// ends (next: 0.95 s after a win; gear: until the fan-out's last tween), so a double press
// does nothing; see the table in the .cpp.
// Traps: the HUD must wake before the game controller (it is above it in the scene file),
// since the controller asks for the loading sequence while waking.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/GameHud.h"
#include "screens/EraserPopup.h"
#include "screens/LanguageController.h"
#include "screens/QuitGameController.h"
#include "screens/RatingController.h"
#include "screens/StageDots.h"
#include "screens/WarningController.h"

namespace scr {

class CanvasController : public GameHud {
public:
    // The session's HUD (kept in the game context), or null.
    static CanvasController* current();

    eng::Ref<eng::CanvasGroup> canvasGroupLoadingStart;
    eng::Ref<eng::Image> imageLoadingBar;
    eng::Ref<eng::Image> imageLoading;
    eng::Ref<eng::Text> textDesc;
    eng::Ref<eng::Text> textLevel;
    eng::Ref<eng::Button> settingButton;
    eng::Ref<eng::Image> buttonNext;
    eng::Ref<eng::Image> buttonHint;
    eng::Ref<eng::Transform> sfxParent;
    eng::Ref<eng::GameObject> sfxEnabledButton, sfxDisabledButton;
    eng::Ref<eng::Transform> bgmParent;
    eng::Ref<eng::GameObject> bgmEnabledButton, bgmDisabledButton;
    eng::Ref<eng::Transform> languageParent;
    eng::Ref<RatingController> ratingController;
    eng::Ref<QuitGameController> quitGameController;
    eng::Ref<WarningController> warningController;
    eng::Ref<LanguageController> languageController;
    eng::Ref<eng::GameObject> levelViewController, eventLevelViewController;
    eng::Ref<eng::InputField> inputField;
    eng::Ref<EraserPopup> eraserPopup;
    // The cross-promotion buttons: shown only when their game's package is configured.
    eng::Ref<eng::GameObject> lumoraButton, vantiqButton;
    // The stages of a multi-stage level, under the description.
    eng::Ref<StageDots> stageDots;

    // GameHud
    void PlayLoadStartAnimation(std::function<void()> CompleteAction) override;
    void OnLevelStart(int level, int id, const std::string& description) override;
    void OnLevelWin() override;
    void OnStageProgress(int done, int count) override;
    void ShowWarning() override;

    void PlayLoadLevelAnimation(std::function<void()> PreloadLevelEvent = nullptr, bool showRating = true);

    // Bound to the scene's controls.
    void ButtonPressNext();
    void ButtonPressedHint();
    void ButtonPressedSetting();
    void ButtonPressSFX();
    void ButtonPressMusic();
    void ShowLanguagePopup();
    void ShowLevelPopup();
    void ShowEventLevelPopup();
    void SetEraserPopupVisible(bool visible);
    void GoToLevel();
    void GoToLumora();
    void GoToVantiq();

    // The market link of a promoted game.
    static std::string PromotionLink(const std::string& packageId);
    // The highest level the level field takes (its hint says "1-280").
    static constexpr int kHighestEntryLevel = 280;
    // Go on an empty field shakes it: so far sideways (canvas units), for so long.
    static constexpr float kEntryShakeAmplitude = 18;
    static constexpr float kEntryShakeSeconds = 0.35f;
    // The level an entry asks for (clamped into 1..kHighestEntryLevel), or nothing for a
    // non-number.
    static std::optional<int> ParseLevelEntry(const std::string& text);

    // State for tests and the autoplayer.
    bool canPressNextNow() const { return canPressNext; }
    bool canPressHintNow() const { return canPressHint; }
    bool canPressSettingNow() const { return canPressSetting; }
    bool settingOpen() const { return settingActive; }
    bool sfxOn() const { return sfxEnabled; }
    bool bgmOn() const { return bgmEnabled; }
    // True from the start of a sequence until its screen or cover has faded away.
    bool levelLoadRunning() const { return levelLoadRunning_; }
    bool startLoadRunning() const { return startLoadRunning_; }
    bool levelEntryShaking() const { return entryShake_.IsActive(); }
    bool LoadSequenceRunning() const override { return startLoadRunning_ || levelLoadRunning_; }
    // A level is being replaced (by a sequence of this HUD or by the level field): a choice
    // made now would put its number on the picture that is already coming, so it waits.
    bool LevelChangeUnderWay() const {
        return LoadSequenceRunning() || (gameState && !gameState->levelLoadingFinished);
    }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Routine LoadStartRoutine(std::function<void()> complete);
    eng::Routine LoadLevelRoutine(std::function<void()> preload, bool showRating);
    bool ShouldShowRating() const;
    void OpenSettings();
    void CloseSettings();
    void ShowFaces();
    template <class D>
    static bool IsOpen(const eng::Ref<D>& dialog) {
        return dialog && dialog->gameObject()->activeInHierarchy();
    }
    void OpenPromotion(const char* name);
    void ShakeLevelEntry();
    static void ShowGrid(const eng::Ref<eng::GameObject>& grid, const char* what);

    bool sfxEnabled = true;
    bool bgmEnabled = true;
    bool settingActive = false;
    bool canPressNext = false;
    bool canPressHint = false;
    bool canPressSetting = true;
    bool canCloseEraserPopup = false;
    bool canOpenEraserPopup = true;
    bool levelLoadRunning_ = false;
    bool startLoadRunning_ = false;
    eng::Tween entryShake_;
};

// Registers CanvasController (with its operations for bound buttons) and the skin screens.
void RegisterCanvasController();

}  // namespace scr
