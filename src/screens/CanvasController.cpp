/*
 * Drives the main screen through timed sequences built from coroutines and tweens. Both load
 * routines raise a running flag, hide the picture, refit the camera, hand over to a callback and
 * then poll gameState frame by frame until the level is loaded. The flag drops when the closing
 * fade completes, and LevelChangeUnderWay combines it with gameState so that GoToLevel can refuse
 * an entry in the meantime. OnLevelStart and OnLevelWin swap the hint and next buttons and move
 * their gates. Tween callbacks hold Refs and test them, since they run after the method has
 * returned.
 */
#include "screens/CanvasController.h"

#include <algorithm>
#include <charconv>

#include "audio/AudioManager.h"
#include "engine/content/SceneEvent.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/platform/Input.h"
#include "engine/system/Application.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "localization/LocalizeManager.h"
#include "localization/TextLocalize.h"
#include "player/SerializeEventHandler.h"
#include "player/UserData.h"
#include "screens/CameraSetup.h"
#include "screens/Shake.h"
#include "screens/StoreConfig.h"
#include "screens/StrokeFeedback.h"
#include "services/RemoteConfig.h"
#include "services/TrackerController.h"
#include "shared/GameContext.h"

// Gates (true = the press is accepted):
//   canPressHint     false at start; OnLevelStart sets it, OnLevelWin clears it
//   canPressNext     false at start; the next button's fade-in sets it; OnLevelStart and
//                    the start of OnLevelWin clear it
//   canPressSetting  true at start; every accepted press clears it, the last tween of the
//                    opening or closing sets it again
//   canOpenEraserPopup / canCloseEraserPopup   the popup fades, each way

namespace scr {

namespace {

void ButtonSound() { AudioManager::PlaySFX(SFXId::Button); }

// Gives null both for an unset label and for a label without a TextLocalize, so callers need a
// single test.
TextLocalize* LocalizerOf(const eng::Ref<eng::Text>& text) {
    return text ? text->gameObject()->GetComponent<TextLocalize>() : nullptr;
}

}  // namespace

CanvasController* CanvasController::current() { return SlotInstance<CanvasController>(); }

// Fills the slot that current() reads, then restores both switches. A preference that was never
// stored counts as on, and a stored value other than 1 counts as off. The faces and the audio
// manager are set from the same two flags, so they agree from the start.
void CanvasController::Awake() {
    GameContext::Of(*this).Get<InstanceSlot<CanvasController>>().instance = this;
    sfxEnabled = eng::PlayerPrefs::GetInt("sfx", 1) == 1;
    bgmEnabled = eng::PlayerPrefs::GetInt("bgm", 1) == 1;
    ShowFaces();
    // A promotion with nowhere to send the player would be a dead button.
    if (lumoraButton) lumoraButton->SetActive(!StoreConfig::PromotedPackageId("lumora").empty());
    if (vantiqButton) vantiqButton->SetActive(!StoreConfig::PromotedPackageId("vantiq").empty());
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->SetSoundEnabled(sfxEnabled);
        audio->SetMusicEnabled(bgmEnabled);
    }
}

void CanvasController::OnDestroy() { ClearSlotInstance(this); }

// Shows one face of each pair and hides the other. It has to run after every change of sfxEnabled
// or bgmEnabled, as Awake and the two switches do.
void CanvasController::ShowFaces() {
    if (sfxEnabledButton) sfxEnabledButton->SetActive(sfxEnabled);
    if (sfxDisabledButton) sfxDisabledButton->SetActive(!sfxEnabled);
    if (bgmEnabledButton) bgmEnabledButton->SetActive(bgmEnabled);
    if (bgmDisabledButton) bgmDisabledButton->SetActive(!bgmEnabled);
}

void CanvasController::PlayLoadStartAnimation(std::function<void()> CompleteAction) {
    StartCoroutine(LoadStartRoutine(std::move(CompleteAction)));
}

// The bar follows a clock, not real loading: it runs to 70-80 % in 1 to 1.25 s, rests 0.25 s,
// fills up in 0.35 to 0.5 s and rests again. The callback therefore comes 1.85 to 2.25 s after the
// start. Only after it does the routine wait for the level itself, with the screen still opaque.
eng::Routine CanvasController::LoadStartRoutine(std::function<void()> complete) {
    startLoadRunning_ = true;
    if (canvasGroupLoadingStart) {
        canvasGroupLoadingStart->gameObject()->SetActive(true);
        canvasGroupLoadingStart->SetAlpha(1);
    }
    if (imageLoadingBar) imageLoadingBar->SetFillAmount(0);
    const float r1 = eng::Random::Range(0.7f, 0.8f);
    const float d1 = eng::Random::Range(1.0f, 1.25f);
    if (imageLoadingBar) eng::Tweens::Fill(imageLoadingBar.get(), r1, d1);
    co_await eng::WaitForSeconds{d1 + 0.25f};
    const float d2 = eng::Random::Range(0.35f, 0.5f);
    if (imageLoadingBar) eng::Tweens::Fill(imageLoadingBar.get(), 1.0f, d2);
    co_await eng::WaitForSeconds{d2 + 0.25f};
    // The refit comes before the callback, while the loading screen still covers the picture,
    // because the camera must stand still once a level has started.
    CameraSetup::RefitForCoveredBottom();
    if (complete) complete();
    while (!gameState || !gameState->levelLoadingFinished) co_await eng::NextFrame{};
    if (canvasGroupLoadingStart) {
        eng::Ref<eng::CanvasGroup> group = canvasGroupLoadingStart;
        eng::Ref<CanvasController> self(this);
        // The sequence counts as running through the 0.5 s delay and the 0.25 s fade, so
        // LoadSequenceRunning stays true until the screen is gone. Without a loading screen the
        // flag drops at once.
        eng::Tweens::Fade(group.get(), 0.0f, 0.25f).SetDelay(0.5f).OnComplete([group, self] {
            if (group) group->gameObject()->SetActive(false);
            if (self) self->startLoadRunning_ = false;
        });
    } else {
        startLoadRunning_ = false;
    }
}

// The level's id, written as a decimal string, is the translation key: id 12 looks up "12". The
// label takes the translation if there is a non-empty one, otherwise the description passed in.
// The last four lines put the buttons into their playing state, with the hint shown and open, and
// next hidden and shut.
void CanvasController::OnLevelStart(int level, int id, const std::string& description) {
    if (textDesc) {
        const std::string key = std::to_string(id);
        std::optional<std::string> found;
        if (LocalizeManager* lm = LocalizeManager::Instance()) found = lm->GetText(key);
        textDesc->SetText(found && !found->empty() ? *found : description);
        if (TextLocalize* tl = LocalizerOf(textDesc)) {
            tl->key = key;
            // A missing or empty translation keeps the template's own text on the label.
            if (found && !found->empty()) tl->UpdateTextAndFont();
        }
    }
    if (TextLocalize* tl = LocalizerOf(textLevel)) tl->SetPostFix(" " + std::to_string(level));
    if (buttonHint) buttonHint->gameObject()->SetActive(true);
    if (buttonNext) buttonNext->gameObject()->SetActive(false);
    canPressNext = false;
    canPressHint = true;
}

// Closes both gates at once, then cross-fades the buttons: the hint is gone after 0.3 s, and next
// starts to appear at 0.6 s. The next gate opens only in the completion callback, so a
// half-visible button does not react.
void CanvasController::OnLevelWin() {
    canPressHint = false;
    if (buttonHint) {
        eng::Ref<eng::Image> hint = buttonHint;
        eng::Tweens::Fade(hint.get(), 0.0f, 0.3f).OnComplete([hint] {
            if (!hint) return;
            // The fade left the alpha at 0. It is restored here because OnLevelStart only
            // reactivates the object, and the hint would otherwise come back invisible.
            hint->SetColor(eng::Rgba(1, 1, 1, 1));
            hint->gameObject()->SetActive(false);
        });
    }
    canPressNext = false;
    if (buttonNext) {
        buttonNext->gameObject()->SetActive(true);
        buttonNext->SetColor(eng::Rgba(1, 1, 1, 0));
        eng::Ref<CanvasController> self(this);
        eng::Tweens::Fade(buttonNext.get(), 1.0f, 0.35f).SetEase(eng::Ease::OutCubic).SetDelay(0.6f).OnComplete([self] {
            if (self) self->canPressNext = true;
        });
    }
}

void CanvasController::OnStageProgress(int done, int count) {
    if (stageDots) stageDots->Show(done, count);
}

void CanvasController::ShowWarning() {
    if (warningController) warningController->Show();
}

// The next gate is not closed here. Repeated presses are stopped by levelLoadRunning_ in
// PlayLoadLevelAnimation, and OnLevelStart shuts the gate.
void CanvasController::ButtonPressNext() {
    if (!canPressNext) return;
    GameContext::Of(*this).Get<AppTempData>().loadlevel_position_forced_ads = "win";
    ButtonSound();
    PlayLoadLevelAnimation(nullptr, true);
}

void CanvasController::PlayLoadLevelAnimation(std::function<void()> PreloadLevelEvent, bool showRating) {
    // One level change at a time: a second press while the cover is up changes nothing.
    if (levelLoadRunning_) return;
    StartCoroutine(LoadLevelRoutine(std::move(PreloadLevelEvent), showRating));
}

// All conditions must hold: not rated yet, a configured list, a rating dialog able to take a
// rating, a listed level and a network. The list is matched against the record's level minus one,
// so a record at 6 asks when the list contains 5.
bool CanvasController::ShouldShowRating() const {
    const auto& rate = RemoteConfig::values().rateLevels;
    if (UserData::current()->rated || rate.empty()) return false;
    if (ratingController && !ratingController->CanTakeRating()) return false;
    if (std::find(rate.begin(), rate.end(), UserData::current()->level - 1) == rate.end()) return false;
    return eng::Application::InternetReachable();
}

// Runs in a fixed order: the optional rating dialog, the cover's fade-in, the camera refit, the
// preload callback, the next-level action, the wait for the level, and the cover's fade-out. The
// dialog comes before the cover, and the routine stays on it until its object is inactive.
eng::Routine CanvasController::LoadLevelRoutine(std::function<void()> preload, bool showRating) {
    levelLoadRunning_ = true;
    if (showRating && ShouldShowRating() && ratingController) {
        ratingController->Show();
        while (IsOpen(ratingController)) co_await eng::NextFrame{};
    }
    if (imageLoading) {
        imageLoading->gameObject()->SetActive(true);
        // The fade must be over before the routine goes on, or the old level would be seen
        // changing through a half-transparent cover.
        eng::Tween in = eng::Tweens::Fade(imageLoading.get(), 1.0f, 0.1f);
        while (in.IsActive()) co_await eng::NextFrame{};
    }
    // Under the cover nothing of the level shows: the camera may take a banner in now.
    CameraSetup::RefitForCoveredBottom();
    if (preload) preload();
    // The wait below ends only when gameState is set and reports the level as loaded. A null
    // gameState keeps the cover up.
    if (LoadNextLevelAction) LoadNextLevelAction();
    while (!gameState || !gameState->levelLoadingFinished) co_await eng::NextFrame{};
    if (imageLoading) {
        eng::Ref<eng::Image> cover = imageLoading;
        eng::Ref<CanvasController> self(this);
        eng::Tweens::Fade(cover.get(), 0.0f, 0.1f).OnComplete([cover, self] {
            if (cover) cover->gameObject()->SetActive(false);
            if (self) self->levelLoadRunning_ = false;
        });
    } else {
        levelLoadRunning_ = false;
    }
}

// A press leaves the gate open, so the hint can be asked for again until OnLevelWin shuts it.
void CanvasController::ButtonPressedHint() {
    if (canPressHint && HintAction) HintAction();
}

void CanvasController::ShowLanguagePopup() {
    ButtonSound();
    if (languageController) languageController->Show();
}

void CanvasController::ShowLevelPopup() {
    ButtonSound();
    ShowGrid(levelViewController, "levelViewController");
}

void CanvasController::ShowEventLevelPopup() {
    ButtonSound();
    ShowGrid(eventLevelViewController, "eventLevelViewController");
}

// Each direction closes the opposite gate for its 0.25 s fade, so a popup that is fading in cannot
// be closed and one that is fading out cannot be opened. Refused calls return early and make no
// sound.
void CanvasController::SetEraserPopupVisible(bool visible) {
    if (!eraserPopup || !eraserPopup->canvasGroup) {
        eng::Log::Warning("CanvasController: no eraser popup with a canvasGroup in the scene");
        return;
    }
    eng::Ref<CanvasController> self(this);
    eng::Ref<EraserPopup> popup = eraserPopup;
    eng::CanvasGroup* group = popup->canvasGroup.get();
    if (visible) {
        if (!canOpenEraserPopup) return;
        canCloseEraserPopup = false;
        popup->gameObject()->SetActive(true);
        popup->OnVisible();
        group->SetAlpha(0);
        eng::Tweens::Fade(group, 1.0f, 0.25f).OnComplete([self] {
            if (self) self->canCloseEraserPopup = true;
        });
    } else {
        if (!canCloseEraserPopup) return;
        canOpenEraserPopup = false;
        // The popup stays active until it is fully transparent, and only then may it be opened
        // again.
        eng::Tweens::Fade(group, 0.0f, 0.25f).OnComplete([self, popup] {
            if (popup) popup->gameObject()->SetActive(false);
            if (self) self->canOpenEraserPopup = true;
        });
    }
    ButtonSound();
}

void CanvasController::Update() {
    // Taken even when a dialog is open and nothing happens: an untaken press quits.
    if (!eng::Input::TakeKeyDown(eng::KeyCode::Back)) return;
    // One of these dialogs being open keeps the quit dialog from stacking on top of it.
    if (IsOpen(quitGameController) || IsOpen(ratingController) || IsOpen(warningController) ||
        IsOpen(languageController))
        return;
    if (quitGameController) quitGameController->Show();
}

// Spaces and tabs around the entry are ignored, and the rest must be a whole number. " 300 " gives
// 280, "0" and "-5" give 1, while "12a", "+5" and an empty field give nothing.
std::optional<int> CanvasController::ParseLevelEntry(const std::string& text) {
    size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return std::nullopt;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    long long v = 0;
    auto [end, ec] = std::from_chars(first, last, v);
    // On overflow from_chars still moves its end past all the digits, so this test rejects
    // trailing text without rejecting very long numbers.
    if (end != last) return std::nullopt;
    // Digits too many for a number still ask for a level: the far end of the range.
    if (ec == std::errc::result_out_of_range) return first[0] == '-' ? 1 : kHighestEntryLevel;
    if (ec != std::errc()) return std::nullopt;
    return static_cast<int>(std::clamp<long long>(v, 1, kHighestEntryLevel));
}

// The entry is parsed before the loading check, so a non-number shakes the field even during a
// level change. The record is changed and saved before the reload action is called.
void CanvasController::GoToLevel() {
    if (!inputField) return;
    const auto level = ParseLevelEntry(inputField->text());
    if (!level) {
        ShakeLevelEntry();
        return;
    }
    if (LevelChangeUnderWay()) {
        eng::Log::Info("level field: a level change is under way; level ", *level, " is not loaded");
        return;
    }
    UserData::current()->level = *level;
    SaveProgress("level " + std::to_string(*level) + " entered");
    if (ReloadLevelAction) ReloadLevelAction();
}

void CanvasController::ShakeLevelEntry() {
    auto* rect = inputField->gameObject()->GetComponent<eng::RectTransform>();
    if (!rect) return;
    // A shake under way is let to finish: starting again from a shifted place would move
    // the field for good.
    if (entryShake_.IsActive()) return;
    eng::Ref<eng::RectTransform> target(rect);
    // The offsets are added to this resting position rather than to the current one, so they do
    // not add up from frame to frame.
    const float rest = rect->anchoredPosition.x;
    entryShake_ = Shake(
        [target, rest](float dx) {
            if (target) target->anchoredPosition.x = rest + dx;
        },
        kEntryShakeAmplitude, kEntryShakeSeconds, rect);
}

// The referrer value is percent-encoded (%3D is "=", %26 is "&"), so its inner pairs stay part of
// one parameter of the link.
std::string CanvasController::PromotionLink(const std::string& packageId) {
    return "market://details?id=" + packageId + "&referrer=utm_source%3DScrubla%26utm_campaign%3Dmoregame";
}

void CanvasController::OpenPromotion(const char* name) {
    const std::string id = StoreConfig::PromotedPackageId(name);
    if (id.empty())
        eng::Log::Warning("no store package is configured for \"", name, "\" (config/store.json)");
    else
        eng::Application::OpenURL(PromotionLink(id));
    // The event is logged whether or not a package was found.
    TrackerController::LogEvent(name);
}

void CanvasController::GoToLumora() { OpenPromotion("lumora"); }

void CanvasController::GoToVantiq() { OpenPromotion("vantiq"); }

// Calls "Show" by name through a temporary scene event, so this class needs no knowledge of the
// grid's component type.
void CanvasController::ShowGrid(const eng::Ref<eng::GameObject>& grid, const char* what) {
    if (!grid) {
        eng::Log::Warning("CanvasController: no ", what, " in the scene");
        return;
    }
    eng::SceneEvent show;
    show.AddCall(grid.get(), "Show");
    show.Raise();
}

// The strings are the names the visitor sees. Renaming a member does not change them, and a new
// reference needs its own line here. Gates and running flags are left out as session state.
void CanvasController::Reflect(eng::FieldVisitor& f) {
    f.Field("canvasGroupLoadingStart", canvasGroupLoadingStart);
    f.Field("imageLoadingBar", imageLoadingBar);
    f.Field("imageLoading", imageLoading);
    f.Field("textDesc", textDesc);
    f.Field("textLevel", textLevel);
    f.Field("settingButton", settingButton);
    f.Field("buttonNext", buttonNext);
    f.Field("buttonHint", buttonHint);
    f.Field("sfxParent", sfxParent);
    f.Field("sfxEnabledButton", sfxEnabledButton);
    f.Field("sfxDisabledButton", sfxDisabledButton);
    f.Field("bgmParent", bgmParent);
    f.Field("bgmEnabledButton", bgmEnabledButton);
    f.Field("bgmDisabledButton", bgmDisabledButton);
    f.Field("languageParent", languageParent);
    f.Field("ratingController", ratingController);
    f.Field("quitGameController", quitGameController);
    f.Field("warningController", warningController);
    f.Field("languageController", languageController);
    f.Field("levelViewController", levelViewController);
    f.Field("eventLevelViewController", eventLevelViewController);
    f.Field("inputField", inputField);
    f.Field("eraserPopup", eraserPopup);
    f.Field("lumoraButton", lumoraButton);
    f.Field("vantiqButton", vantiqButton);
    f.Field("stageDots", stageDots);
}

}  // namespace scr

#include "engine/content/ComponentRegistry.h"
#include "engine/content/SceneEventRegistry.h"
#include "screens/SkinsRegistration.h"

namespace scr {

// The strings are the operation names that the HUD template binds its buttons to, so changing one
// here means changing it there.
void RegisterCanvasController() {
    RegisterSkinComponents();
    RegisterStageDots();
    RegisterStrokeFeedback();
    eng::ComponentRegistry::Register<CanvasController>("CanvasController");
    using R = eng::SceneEventRegistry;
    using C = CanvasController;
    R::Register<C>("ButtonPressNext", &C::ButtonPressNext);
    R::Register<C>("ButtonPressedHint", &C::ButtonPressedHint);
    R::Register<C>("ButtonPressedSetting", &C::ButtonPressedSetting);
    R::Register<C>("ButtonPressSFX", &C::ButtonPressSFX);
    R::Register<C>("ButtonPressMusic", &C::ButtonPressMusic);
    R::Register<C>("ShowLanguagePopup", &C::ShowLanguagePopup);
    R::Register<C>("ShowLevelPopup", &C::ShowLevelPopup);
    R::Register<C>("ShowEventLevelPopup", &C::ShowEventLevelPopup);
    R::Register<C>("SetEraserPopupVisible", &C::SetEraserPopupVisible);
    R::Register<C>("GoToLevel", &C::GoToLevel);
    R::Register<C>("GoToLumora", &C::GoToLumora);
    R::Register<C>("GoToVantiq", &C::GoToVantiq);
}

}  // namespace scr
