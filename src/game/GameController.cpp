/*
 * Turns the player's saved level number into a designed level, loads the sub-scene holding its
 * template, builds it, and steps through its stages until the win is saved. A load is a coroutine
 * spread over frames: BeginLoad must return true before LoadLevel is started, and loading_ keeps a
 * second load out until it ends. The sub-scene delivers its templates through
 * SetCurrentLevelPrefabs, which sets the levelLoadingFinished flag the coroutine polls. The
 * erasing controller then reports each finished stage, and levelStageIndex moves on. ClearLevel
 * tears a level down and raises levelSerial_, by which a late ad reward is seen to be stale.
 */
#include "game/GameController.h"

#include <algorithm>
#include <cstdio>

#include "audio/AudioManager.h"
#include "engine/core/BindRef.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/system/Toast.h"
#include "erase/PointDetectManager.h"
#include "erase/RenderTextureCache.h"
#include "game/SubLevelPoolController.h"
#include "localization/LanguageSetup.h"
#include "player/SerializeEventHandler.h"
#include "player/UserData.h"
#include "sdk/social/Social.h"
#include "services/AdvertiseManager.h"
#include "services/AppEventTracker.h"
#include "services/RemoteConfig.h"
#include "shared/GameContext.h"

namespace scr {
namespace {

std::string SubsceneName(int index) { return LevelIndexData::SubsceneName(index); }

// Levels whose win is a milestone of its own for analytics and attribution.
struct WinMilestone {
    int level;
    void (*send)();
};
constexpr WinMilestone kWinMilestones[] = {{50, &AppEventTracker::PushEvent_WinLevel50},
                                           {100, &AppEventTracker::PushEvent_WinLevel100},
                                           {150, &AppEventTracker::PushEvent_WinLevel150}};

// Seconds as a float, used for differences: the hand-over wait and the time a level took.
float RealNow() { return static_cast<float>(eng::Time::realtimeSinceStartup); }

}  // namespace

// Levels up to maxLevel map to themselves, with anything below 1 raised to 1; later ones cycle. If
// kWrapStart were 11 and maxLevel 20, level 21 would give 11 + 1 % 9 = 12 and level 29 would give
// 11 + 9 % 9 = 11. The remainder needs maxLevel to be above kWrapStart.
int GameController::EffectiveLevel(int level, int maxLevel) {
    if (level <= maxLevel) return std::max(level, 1);
    constexpr int start = LevelIndexData::kWrapStart;
    return start + (level - maxLevel) % (maxLevel - start);
}

// `level` is the one about to be played, since a win has already raised the saved number. With the
// lock on and 10 a rate level, both 10 and 11 go without an ad: 10 by its own entry, 11 because
// the level before it is listed.
bool GameController::WantsInterstitial(int level) {
    const RemoteValues& remote = RemoteConfig::values();
    const auto& rate = remote.rateLevels;
    const auto rated = [&rate](int l) { return std::find(rate.begin(), rate.end(), l) != rate.end(); };
    if (remote.lockAdsAtRateLevel && rated(level)) return false;
    if (level < remote.forceAds_LevelStart) return false;
    if (remote.lockAdsAtRateLevel && rated(level - 1)) return false;
    return true;
}

GameController* GameController::Current() { return SlotInstance<GameController>(); }

// A built level is not enough: the HUD's load sequence must have ended too. Without a
// canvasController that last condition is dropped.
bool GameController::LevelReady() const {
    return levelController && !loading_ && gameState->levelLoadingFinished &&
           !(canvasController && canvasController->LoadSequenceRunning());
}

void GameController::Awake() {
    GameContext::Of(*this).Get<InstanceSlot<GameController>>().instance = this;
    SetupLanguage();
    UserData::Load(false);
    // A problem found here is kept in catalogueProblem_, which makes BeginLoad refuse each later
    // request, so LoadLevel can use levelIndexData without testing it.
    if (!levelIndexData)
        catalogueProblem_ = "no level catalogue is set";
    else
        catalogueProblem_ = levelIndexData->Problem(&eng::SceneManager::IsRegistered);
    if (!catalogueProblem_.empty()) CannotStart(catalogueProblem_ + "; no level can start");
    if (canvasController) {
        canvasController->gameState = gameState;
        if (catalogueProblem_.empty()) StartCoroutine(PreloadFirstLevel());
        // The first load is started through this callback, which is why a missing canvasController
        // means no level is started from here.
        canvasController->PlayLoadStartAnimation(eng::BindRef(this, &GameController::StartLevel));
    } else {
        eng::Log::Error("GameController: no canvasController set; the game cannot show its levels");
    }
    if (erasingController) {
        if (erasingController->brushController && eraserPropertyPool) {
            auto skin = eraserPropertyPool->Get(UserData::current()->eraserId);
            // A saved eraser id that the catalogue lacks falls back to the first entry; with an
            // empty catalogue the skin stays null and is assigned as it is.
            if (!skin && !eraserPropertyPool->eraserProperties.empty()) {
                eng::Log::Warning("eraser \"", UserData::current()->eraserId, "\" is not in the catalogue; using \"",
                                  eraserPropertyPool->eraserProperties.front()->id, "\"");
                skin = eraserPropertyPool->eraserProperties.front();
            }
            erasingController->brushController->eraserProperty = skin;
        }
        erasingController->Initialize();
        erasingController->PointerDownEvent = eng::BindRef(this, &GameController::ErasePointerDown);
        erasingController->PointerUpEvent = eng::BindRef(this, &GameController::ErasePointerUp);
    } else {
        eng::Log::Error("GameController: no erasingController set");
    }
    if (canvasController) {
        canvasController->LoadNextLevelAction = eng::BindRef(this, &GameController::NextLevel);
        canvasController->HintAction = eng::BindRef(this, &GameController::HintButton);
        canvasController->ReloadLevelAction = eng::BindRef(this, &GameController::ReloadLevel);
    }
    sdk::social::Initialize();
}

void GameController::OnDestroy() { ClearSlotInstance(this); }

void GameController::SetupLanguage() {
    // The manager set on this component wins over the shared instance; with neither, the language
    // is left alone.
    LocalizeManager* manager = localizeManager ? localizeManager.get() : LocalizeManager::Instance();
    if (manager) scr::SetupLanguage(*manager);
}

void GameController::StartLevel() {
    if (BeginLoad()) StartCoroutine(LoadLevel());
    TempData& t = UserData::current()->tempData;
    // The flag in tempData keeps the event to one sending, however often StartLevel runs that day.
    // The test is for day 3 exactly, so a first start on day 4 sends nothing.
    if (!t.logEventActive3rdDay && t.activeDay == 3) {
        t.logEventActive3rdDay = true;
        AppEventTracker::PushEvent_ActiveDay3rd();
    }
    AudioManager::PlayBGM(BGMId::BGM, false);
}

// A load that cannot begin leaves the HUD's cover waiting, so it comes down at once.
bool GameController::BeginLoad() {
    // True means the caller must start LoadLevel, because loading_ is now set and that coroutine
    // is what clears it, on each of its exits.
    if (loading_) {
        eng::Log::Info("a level is still loading; the new request is ignored");
        return false;
    }
    if (!catalogueProblem_.empty()) {  // said once, at creation
        gameState->levelLoadingFinished = true;
        return false;
    }
    loading_ = true;
    loadBegan_ = std::chrono::steady_clock::now();
    loadBeganFrame_ = eng::Time::frameCount;
    gameState->levelLoadingFinished = false;
    levelStageIndex = 0;
    // useHint covers the whole level and goes into the win event, unlike isHint, which
    // StartLevelStage resets for each stage.
    useHint = false;
    return true;
}

eng::Routine GameController::LoadLevel() {
    co_await eng::NextFrame{};
    // `tutorial` still describes the previous level here, so its tutorial is stopped before the
    // flag is overwritten below.
    if (tutorial && tutorialController) {
        tutorialController->gameObject()->SetActive(false);
        tutorialController->StopAnimation();
    }
    // L is the player's own number, used for the HUD, logs and analytics; E is the designed level
    // it maps to, used for the catalogue and the tutorial.
    const int L = UserData::current()->level;
    const int E = EffectiveLevel(L, levelIndexData->MaxLevel());
    tutorial = TutorialController::IsTutorialLevel(E);
    int subsceneIndex = 0, subIndex = 0;
    levelIndexData->GetLevelIndex(E, subsceneIndex, subIndex);
    eng::Log::Info("level ", L, ": designed level ", E, " (", SubsceneName(subsceneIndex), ", template ", subIndex,
                   ")");
    // Consecutive levels from one sub-scene skip this block and reuse levelPrefabArray as it
    // stands.
    if (subsceneIndex != previousSubsceneIndex) {
        const std::string name = SubsceneName(subsceneIndex);
        if (previousSubsceneIndex != -1) {
            eng::SceneManager::UnloadSceneAsync(SubsceneName(previousSubsceneIndex));
            eng::Log::Warning("Unload ", SubsceneName(previousSubsceneIndex));
        }
        // Emptied so that a failed hand-over cannot leave the old sub-scene's templates in use.
        // requestedScene_ has to be set before the load is asked for, as SetCurrentLevelPrefabs
        // turns away lists from any other scene.
        levelPrefabArray.clear();
        requestedScene_ = name;
        const bool known = eng::SceneManager::LoadSceneAsync(name, eng::LoadSceneMode::Additive) != nullptr;
        eng::Log::Warning("Load ", name);
        previousSubsceneIndex = subsceneIndex;
        const float waitStart = RealNow();
        // Ends on the hand-over or after kHandOverTimeout; an unregistered scene is not waited for
        // at all.
        while (known && !gameState->levelLoadingFinished && RealNow() - waitStart < kHandOverTimeout)
            co_await eng::NextFrame{};
        if (!gameState->levelLoadingFinished) {
            CannotStart(name + (known ? " did not hand over its levels" : " is not a scene") + "; level " +
                        std::to_string(E) + " cannot start");
            previousSubsceneIndex = -1;  // the next load asks again
            requestedScene_.clear();
            // The flag is raised on failure too, to release the HUD's cover. LevelReady still
            // answers false, because ClearLevel has left levelController null.
            gameState->levelLoadingFinished = true;
            loading_ = false;
            co_return;
        }
    }
    // When the sub-scene was already loaded nobody hands anything over, so the flag BeginLoad
    // lowered is raised here.
    gameState->levelLoadingFinished = true;
    const bool playable = InstantiateLevel(E, subIndex);
    // Cleared before the result is looked at, so a template that fails does not block the next
    // request.
    loading_ = false;
    if (!playable) co_return;
    if (tutorial && tutorialController) {
        tutorialController->gameObject()->SetActive(true);
        tutorialController->PlayTutorialAtLevel(E);
    }
    startTime = RealNow();
    // Bound before the stage starts, so that its completion finds a handler.
    erasingController->StageCompletedEvent = eng::BindRef(this, &GameController::OnStageCompleted);
    erasingController->StartLevel();
    StartLevelStage();
    AppEventTracker::PushEvent_Level(L, 0, false, true);
    // Resumed after the level's first frame has been drawn.
    co_await eng::NextFrame{};
    char took[32];
    std::snprintf(took, sizeof took, "%.1f ms",
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadBegan_).count());
    eng::Log::Info("level ", L, " shown ", took, " and ", eng::Time::frameCount - loadBeganFrame_,
                   " frames after its load began");
    PreloadLevelArt(L + 1);
}

// Once the first frame is up, so the launch does not wait for it: the first level's
// files and art are read while the loading bar fills.
eng::Routine GameController::PreloadFirstLevel() {
    // Started while the scene is built: the first wait ends in the first frame itself.
    co_await eng::NextFrame{};
    co_await eng::NextFrame{};
    // If a load has begun or a level exists, this would be wasted: LoadLevel reads the files
    // itself and then preloads the following level.
    if (!loading_ && !levelController) PreloadLevelArt(UserData::current()->level);
}

// nextLevelArt_ holds shared ownership of what is read, which keeps it in memory until the level
// is built; the previous set is dropped first. Failures return quietly, since the real load
// reports them.
void GameController::PreloadLevelArt(int level) {
    nextLevelArt_.clear();
    int subsceneIndex = 0, subIndex = 0;
    levelIndexData->GetLevelIndex(EffectiveLevel(level, levelIndexData->MaxLevel()), subsceneIndex, subIndex);
    // levelPrefabArray belongs to the sub-scene in previousSubsceneIndex, so it serves only when
    // the wanted level lies there too.
    const std::vector<std::shared_ptr<eng::Template>>* templates = &levelPrefabArray;
    if (subsceneIndex != previousSubsceneIndex) {
        // Another sub-scene: its file and pool are parsed now and held, so building it
        // finds them in the asset cache; what is wrong with them is said when it loads.
        auto scene = eng::SceneTemplate(SubsceneName(subsceneIndex));
        auto pool = scene ? SubLevelPoolController::PoolOf(*scene) : nullptr;
        if (!pool) return;
        nextLevelArt_ = {scene, pool};
        // A plain pointer into the pool; the local `pool` and the copy in nextLevelArt_ keep it
        // valid.
        templates = &pool->levelPrefabs_1;
    }
    if (subIndex < 0 || size_t(subIndex) >= templates->size() || !(*templates)[size_t(subIndex)]) return;
    auto art = (*templates)[size_t(subIndex)]->LoadAssets();
    nextLevelArt_.insert(nextLevelArt_.end(), art.begin(), art.end());
}

bool GameController::InstantiateLevel(int effective, int subIndex) {
    // The message names the catalogue entry to look at. Levels count from 1 and the array from 0,
    // so designed level 12 is reported as subIndices[11].
    if (subIndex < 0 || size_t(subIndex) >= levelPrefabArray.size() || !levelPrefabArray[size_t(subIndex)]) {
        CannotStart("level " + std::to_string(effective) + ": subIndices[" + std::to_string(effective - 1) + "] is " +
                    std::to_string(subIndex) + " in " +
                    (levelIndexData->file.empty() ? std::string("the level catalogue") : levelIndexData->file) +
                    ", but " + requestedScene_ + " holds " + std::to_string(levelPrefabArray.size()) +
                    " levels; the level is not started");
        return false;
    }
    const auto& tpl = levelPrefabArray[size_t(subIndex)];
    // Remembered so that an error is quoted below only if making the template changed the last
    // logged line; an older, unrelated error is not blamed on it.
    const std::string errorBefore = eng::Log::LastError();
    eng::GameObject* root = tpl->Instantiate(nullptr, gameObject()->scene());
    LevelController* lc = root ? root->GetComponent<LevelController>() : nullptr;
    std::string why = !root ? "its template could not be made"
                      : !lc ? "its template has no LevelController"
                            : lc->Problem();
    if (!why.empty()) {
        // The template's own line names the object and the field; the screen shows that one.
        const std::string errorNow = eng::Log::LastError();
        if (!root && errorNow != errorBefore) why += " (" + errorNow + ")";
        CannotStart("level " + std::to_string(effective) + " (" + tpl->file() + "): " + why +
                    "; the level is not started");
        if (root) eng::Destroy(root);
        return false;
    }
    // Set only once every check has passed. From here on CannotStart shows toasts instead of
    // recording a start problem.
    levelController = lc;
    levelTemplate_ = tpl;
    levelShown_ = true;
    startProblem_.clear();
    return true;
}

// Swaps the template under a running level and resumes at the same stage. Refused during a load
// and after the last stage, when levelStageIndex equals StageCount. levelSerial_ is not raised, so
// a hint ad asked for before the swap still pays out on the new instance.
bool GameController::RestartLevelFrom(std::shared_ptr<eng::Template> tpl) {
    if (!tpl || !levelController || loading_ || levelStageIndex >= levelController->StageCount()) return false;
    PointDetectManager* registry = PointDetectManager::Current();
    if (!registry) return false;
    // The new level is made beside the old one, so a template that fails leaves the old
    // one playing with its points.
    const std::vector<PointGroup> before = registry->pointGroups;
    // Emptied before instantiating, so points the new level registers do not mix with the old
    // ones; `before` can then be put back whole on failure.
    registry->Clear();
    eng::GameObject* root = tpl->Instantiate(nullptr, gameObject()->scene());
    LevelController* lc = root ? root->GetComponent<LevelController>() : nullptr;
    std::string why = !root ? "its template could not be made"
                      : !lc ? "its template has no LevelController"
                            : lc->Problem();
    // Stage indices start at 0: while index 2 is being played, the new level needs at least three
    // stages.
    if (why.empty() && lc->StageCount() <= levelStageIndex) why = "it has fewer stages than the one being played";
    if (!why.empty()) {
        eng::Log::Error(tpl->file(), ": ", why, "; the level plays on as it was");
        if (root) {
            // Deactivated before pointGroups is restored, so anything its shutdown does to the
            // registry is overwritten by the copy.
            root->SetActive(false);
            eng::Destroy(root);
        }
        registry->pointGroups = before;
        return false;
    }
    eng::GameObject* old = levelController->gameObject();
    old->SetActive(false);
    eng::Destroy(old);
    // The stored template is replaced as well, otherwise ReloadLevel would bring back the old one.
    for (auto& t : levelPrefabArray)
        if (t && t->file() == tpl->file()) t = tpl;
    levelController = lc;
    levelTemplate_ = tpl;
    // Brings the fresh level to the current stage: at index 2, OnCompleted runs for stages 0 and
    // 1. Clearing before each call leaves only the points registered since the last one. At index
    // 0 nothing runs, and the points from instantiation stay.
    for (int s = 0; s < levelStageIndex; ++s) {
        registry->Clear();
        lc->GetStage(s).OnCompleted();
    }
    // The hint targets are masks of the level just destroyed, so they go before the stage is
    // started again.
    if (hintController) hintController->ClearTargets();
    erasingController->StartLevel();
    StartLevelStage();
    return true;
}

// Sends the level texts again without touching stage progress or hint state.
void GameController::RefreshHud() {
    if (levelController && canvasController)
        canvasController->OnLevelStart(UserData::current()->level, levelController->designId,
                                       levelController->description);
}

void GameController::CannotStart(const std::string& line) {
    eng::Log::Error(line);
    // Before any level of the run has played, nothing is on screen but the HUD: the run's
    // problem, which the app shows and stops on. Later the player can go elsewhere.
    if (!levelShown_) {
        // The first problem is kept, so a catalogue fault found in Awake is not replaced by what
        // follows from it.
        if (startProblem_.empty()) startProblem_ = line;
    } else {
        eng::Toast::Show(line);
    }
}

void GameController::SetCurrentLevelPrefabs(const std::vector<std::shared_ptr<eng::Template>>& prefabList,
                                            const std::string& fromScene) {
    // Also catches a sub-scene that answers after the timeout: LoadLevel has cleared
    // requestedScene_ by then, so its list is dropped and the flag is left alone.
    if (fromScene != requestedScene_) {
        eng::Log::Warning("levels handed over by ", fromScene,
                          " ignored: ", requestedScene_.empty() ? "none" : requestedScene_, " was asked for");
        return;
    }
    levelPrefabArray = prefabList;
    gameState->levelLoadingFinished = true;
}

// Needs levelStageIndex below StageCount, because it is used to fetch the stage. LoadLevel,
// OnStageCompleted and RestartLevelFrom all see to that before calling.
void GameController::StartLevelStage() {
    if (!levelController) return;
    if (canvasController) {
        canvasController->OnLevelStart(UserData::current()->level, levelController->designId,
                                       levelController->description);
        canvasController->OnStageProgress(levelStageIndex, levelController->StageCount());
    }
    // A hint lasts for one stage; resetting this lets the player ask for another on the next.
    isHint = false;
    erasingController->EnableHintMode(false);
    erasingController->StartStage(levelController->GetStage(levelStageIndex).rendererMasks);
}

void GameController::OnStageCompleted() {
    if (!levelController) return;
    if (tutorial && tutorialController) {
        tutorialController->gameObject()->SetActive(false);
        tutorialController->StopAnimation();
    }
    // Runs with the index of the stage just finished, so it has to come before the increment. In a
    // three-stage level, indices 1 and 2 start a further stage and 3 falls through to the win.
    levelController->GetStage(levelStageIndex).OnCompleted();
    levelStageIndex += 1;
    if (levelStageIndex < levelController->StageCount()) {
        StartLevelStage();
        return;
    }
    if (particleConfetti) particleConfetti->Play();
    if (canvasController) {
        canvasController->OnStageProgress(levelStageIndex, levelController->StageCount());
        canvasController->OnLevelWin();
    }
    winTime = RealNow();
    UserData& u = *UserData::current();
    int won = 0;
    const bool eventTrack = GameContext::Of(*this).Get<AppTempData>().level_event_summer;
    // The event track has counters of its own, so winning there leaves the normal level number
    // alone. Each maximum can only grow: winning level 7 with a maximum of 20 sets the level to 8
    // and keeps 20.
    if (eventTrack) {
        won = u.levelEvent;
        u.levelEvent = won + 1;
        u.maxLevelEvent = std::max(won + 1, u.maxLevelEvent);
    } else {
        won = u.level;
        u.level = won + 1;
        u.maxLevel = std::max(won + 1, u.maxLevel);
    }
    // A won level is never lost to a crash or a kill.
    SaveProgress(std::string(eventTrack ? "event level " : "level ") + std::to_string(won) + " won");
    AppEventTracker::PushEventProperty(won);
    AppEventTracker::PushEvent_Level(won, winTime - startTime, useHint, false);
    // Matched by equality with the level just won, not the next one, so winning 50 sends its event
    // and 51 sends none.
    for (const WinMilestone& m : kWinMilestones)
        if (won == m.level) m.send();
}

void GameController::NextLevel() {
    // Tested before ClearLevel; BeginLoad's own test would come too late, with the level already
    // torn down.
    if (loading_) {
        eng::Log::Info("a level is still loading; the next level waits for it");
        return;
    }
    ClearLevel();
    if (BeginLoad()) StartCoroutine(LoadLevel());
    // The load is already under way when the ad is asked for, so an ad that fails does not hold up
    // the next level.
    if (!WantsInterstitial(UserData::current()->level)) return;
    auto report = [](bool ok) {
        AppEventTracker::PushEvent_Force_Ads(GameContext::Active().Get<AppTempData>().loadlevel_position_forced_ads,
                                             UserData::current()->level, ok);
    };
    AdvertiseManager::Instance()->ShowInterstitialAd([] {}, [report] { report(true); }, [report] { report(false); });
}

void GameController::ReloadLevel() {
    // As in NextLevel, refused before anything is cleared.
    if (loading_) {
        eng::Log::Info("a level is still loading; the reload is ignored");
        return;
    }
    ClearLevel();
    if (BeginLoad()) StartCoroutine(LoadLevel());
}

void GameController::HintButton() {
    if (isHint) return;
    if (!levelController || loading_) return;
    // The ad can outlast this controller, so the callbacks hold a Ref and test it before use.
    eng::Ref<GameController> self(this);
    // Ties the reward to this level: asked for at serial 4, it is refused once ClearLevel has made
    // it 5.
    const int serial = levelSerial_;
    auto succeeded = [self, serial] {
        if (self) self->OnHintRewarded(serial);
    };
    auto failed = [self] {
        if (self) self->OnHintAdFailed();
    };
    // When set, the override takes the place of the ad service and receives the same two
    // callbacks.
    if (rewardedAdOverride)
        rewardedAdOverride(std::move(succeeded), std::move(failed));
    else
        AdvertiseManager::Instance()->ShowRewardedAd(std::move(succeeded), std::move(failed));
}

void GameController::OnHintRewarded(int serial) {
    // The serial tells levels apart, not stages: a reward arriving after a stage change within the
    // same level goes to the stage now played. The index test covers a level already won, and
    // isHint a second reward for one stage.
    if (serial != levelSerial_ || !levelController || levelStageIndex >= levelController->StageCount() || isHint) {
        eng::Log::Info("hint reward arrived for a level or stage that is gone; nothing granted");
        return;
    }
    if (!erasingController || erasingController->IsCompleted()) return;
    isHint = true;
    useHint = true;
    LevelController::Stage& stage = levelController->GetStage(levelStageIndex);
    // The stage's hint masks take the place of its ordinary ones until StartLevelStage hands over
    // a stage's rendererMasks again.
    erasingController->rendererMasks = stage.hintMasks;
    erasingController->EnableHintMode(true);
    if (hintController) {
        hintController->SetTargets(stage.hintMasks);
        // A finger already on the picture sees the pulse when it lifts.
        if (erasingController->PointerDownCount() == 0) hintController->PlayAnimation();
    }
    AppEventTracker::PushEvent_Rewarded_Ads("hint", true);
    // The ad manager has counted this ad already; a hint counts it again, so the seventh
    // can be reached here, and is then sent from here.
    TempData& t = UserData::current()->tempData;
    t.useHintCount += 1;
    t.rewardedAdsCount += 1;
    // Equality sends each event on the step that reaches the number. For the ads, a count of 5
    // becomes 6 in the ad manager and 7 here, so it is sent here; a count of 6 reaches 7 there and
    // is 8 by now.
    if (t.useHintCount == 5) AppEventTracker::PushEvent_5Hints();
    if (t.rewardedAdsCount == 7) AppEventTracker::PushEvent_7RewardedAds();
}

void GameController::OnHintAdFailed() {
    // No hint state has changed, so the button can be pressed again at once.
    if (canvasController) canvasController->ShowWarning();
    AppEventTracker::PushEvent_Rewarded_Ads("hint", false);
}

void GameController::ClearHint() {
    if (hintController) hintController->ClearTargets();
}

void GameController::ErasePointerDown() {
    // Stops the pulse but keeps its targets, so that ErasePointerUp can start it again.
    if (isHint && hintController) hintController->StopAnimation();
}

// With two fingers down the pulse waits for the last one to lift.
void GameController::ErasePointerUp() {
    // Relies on PointerDownCount no longer including the finger that has just lifted. A completed
    // stage does not pulse again.
    if (isHint && hintController && erasingController && !erasingController->IsCompleted() &&
        erasingController->PointerDownCount() == 0)
        hintController->PlayAnimation();
}

void GameController::ClearLevel() {
    // Raised first, so a reward still on its way no longer matches. The hint targets are then
    // dropped while the masks they refer to still exist, ahead of the level's destruction.
    ++levelSerial_;
    isHint = false;
    ClearHint();
    DestroyLevelInstance();
    ClearDetectPoints();
    CheckClearRenderTexture();
    ResetConfetti();
}

void GameController::DestroyLevelInstance() {
    if (levelController) {
        eng::Destroy(levelController->gameObject());
    } else {
        // With no level recorded, each LevelController found in the engine is destroyed, so a
        // stray instance cannot stay beside the next level.
        for (LevelController* lc : eng::Engine::Get().FindObjectsOfType<LevelController>(true))
            eng::Destroy(lc->gameObject());
    }
    // Reset at once, so that LevelReady and HintButton see no level from this point on.
    levelController.reset();
}

void GameController::ClearDetectPoints() {
    if (auto* pdm = PointDetectManager::Current()) pdm->Clear();
}

void GameController::CheckClearRenderTexture() { RenderTextureCache::Instance()->CheckClearThreshold(); }

void GameController::ResetConfetti() {
    if (particleConfetti) particleConfetti->Stop(true, eng::ParticleSystemStopBehavior::StopEmittingAndClear);
}

// Exposes the references to other components and assets by name; running state such as loading_ or
// levelStageIndex is left out.
void GameController::Reflect(eng::FieldVisitor& f) {
    f.Field("levelIndexData", levelIndexData);
    f.Field("erasingController", erasingController);
    f.Field("hintController", hintController);
    f.Field("canvasController", canvasController);
    f.Field("tutorialController", tutorialController);
    f.Field("particleConfetti", particleConfetti);
    f.Field("eraserPropertyPool", eraserPropertyPool);
    f.Field("localizeManager", localizeManager);
}

}  // namespace scr
