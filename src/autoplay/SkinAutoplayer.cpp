/*
 * Gets the player an eraser skin, either by choosing it in the popup or by claiming the reward,
 * then draws a stroke with it and reports the skin on the brush. Play waits for the level, takes
 * one of the two paths according to the script, and calls StartStroke once the path has succeeded.
 * Both paths wait for a video to load before pressing the button that needs it, then watch for the
 * grant, the warning dialog or the frame limit. They report trouble through Fail, which Play turns
 * into the closing line.
 */
#include "autoplay/SkinAutoplayer.h"

#include <chrono>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "game/GameController.h"
#include "player/UserData.h"
#include "screens/RewardController.h"
#include "screens/SkinRewards.h"
#include "services/AdvertiseManager.h"

namespace scr {
namespace {

// Joins the unlocked ids with single spaces, for the log and the final line; empty when there is
// no user record.
std::string Owned() {
    std::string out;
    if (UserData::current())
        for (const auto& id : UserData::current()->unlockedEraserIds) out += (out.empty() ? "" : " ") + id;
    return out;
}

std::string BrushSkin(const char* who) {
    EraseBrushController* brush = BrushOrScene({}, who);
    return brush && brush->eraserProperty ? brush->eraserProperty->id : "(none)";
}

// Accepts a null root and returns null for a missing path, so a lookup can be passed straight to
// TapObject.
eng::GameObject* Find(eng::GameObject* root, const std::string& path) {
    eng::Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? t->gameObject() : nullptr;
}

}  // namespace

void SkinAutoplayer::Start() {
    if (!ClaimScreenRun("SCRUBLA_AUTOPLAY_SKIN", script)) return;
    if (!hud) hud = CanvasController::current();
    if (!hud) {
        Finish("stopped: the scene has no HUD");
        return;
    }
    eng::EventSystem::Get().Install();
    StartCoroutine(Play());
}

eng::Routine SkinAutoplayer::TapObject(eng::GameObject* target) {
    co_await Tap(target ? target->GetComponent<eng::RectTransform>() : nullptr);
}

// Called once the reward has been granted, so it does not look at the card's progress. Running out
// of passes is not reported here; the caller goes on.
eng::Routine SkinAutoplayer::DismissVideo() {
    // The video card stays up after its reward until the player closes it.
    for (int waited = 0; waited < kStuckFrames; ++waited) {
        const AdCard card = AdCardOnScreen();
        if (!card.showing) co_return;
        if (card.closeAvailable && card.close) co_await Tap(card.close);
        co_await eng::NextFrame{};
    }
}

// Returns when loading ends, when there is no ad manager or when the time is up, without saying
// which. The callers find out from what their next tap brings: a grant or the warning.
eng::Routine SkinAutoplayer::AwaitVideo() {
    // The video loads in real time on the ad service's thread, however fast frames run.
    eng::Ref<AdvertiseManager> ads = AdvertiseManager::Instance();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kVideoLoadSeconds);
    while (ads && ads->RewardedAdLoading() && std::chrono::steady_clock::now() < giveUp) co_await eng::NextFrame{};
}

bool SkinAutoplayer::WarningOpen() const {
    return hud && hud->warningController && hud->warningController->gameObject()->activeInHierarchy();
}

eng::Routine SkinAutoplayer::Play() {
    co_await WaitUntil(LevelReady, kStuckFrames, "the level never loaded");
    if (stopped()) co_return Finish("stopped: " + failure());
    eng::Log::Info("skin autoplay: the brush starts with ", BrushSkin("skin autoplay"), ", owned: ", Owned());
    // The word "reward" selects the reward screen; anything else is taken as a skin id.
    if (script == "reward")
        co_await ClaimReward();
    else
        co_await ChooseInPopup(script);
    if (stopped()) {
        co_await eng::WaitForSeconds{kShowWhySeconds};
        co_return Finish("stopped: " + failure());
    }
    StartStroke();
    // StartStroke only schedules its moves, so the brush needs this time to draw them before its
    // skin is read.
    co_await eng::WaitForSeconds{kStrokeSeconds};
    EraseBrushController* brush = BrushOrScene({}, "skin autoplay");
    const auto& skin = brush ? brush->eraserProperty : nullptr;
    if (!skin) co_return Finish("stopped: the brush has no skin");
    char line[160];
    // snprintf cuts its text to fit the buffer. The list of owned skins can be long, so it is
    // appended as a string afterwards and is never cut.
    std::snprintf(line, sizeof line, "%s chosen (scale %.2f, radius %.2f), owned: ", skin->id.c_str(), skin->scale,
                  skin->detectPointRadius);
    Finish(line + Owned());
}

// A locked skin goes through its unlock button and a video, an unlocked one is tapped directly.
// Both ways must end with the cell selected, and the popup is then closed so that the stroke can
// reach the picture.
eng::Routine SkinAutoplayer::ChooseInPopup(const std::string& id) {
    eng::Ref<EraserPopup> popup = hud->eraserPopup;
    eng::GameObject* button = Find(hud->gameObject(), "Bottom/Erasers");
    if (!popup || !button) co_return Fail("the HUD has no eraser popup or no button for it");
    co_await TapObject(button);
    co_await eng::WaitForSeconds{kOpenSeconds};
    if (!popup || !popup->gameObject()->activeInHierarchy()) co_return Fail("the popup did not open");
    eng::Ref<EraserSelectionView> cell;
    // There is no early exit, so with two cells of the same id the last one is used.
    for (const auto& c : popup->selections)
        if (c && c->SkinId() == id) cell = c.get();
    if (!cell) co_return Fail("the popup has no cell for \"" + id + "\"");
    eng::Log::Info("skin autoplay: popup open at frame ", eng::Engine::Get().frame());
    if (!cell->IsUnlocked()) {
        co_await AwaitVideo();
        if (!cell) co_return Fail("the popup went while a video loaded");
        co_await TapObject(cell->buttonUnlock ? cell->buttonUnlock->gameObject() : nullptr);
        // Unlocking is the sign of the grant. The warning ends the wait at once, instead of
        // letting it run to the frame limit.
        for (int waited = 0; !(cell && cell->IsUnlocked());) {
            if (WarningOpen()) co_return Fail("no video to unlock \"" + id + "\": the warning dialog shows");
            if (++waited > kStuckFrames) co_return Fail("the video for \"" + id + "\" never granted");
            co_await eng::NextFrame{};
        }
        eng::Log::Info("skin autoplay: ", id, " unlocked at frame ", eng::Engine::Get().frame());
        co_await DismissVideo();
        co_await eng::WaitForSeconds{kSettleSeconds};
    } else {
        co_await TapObject(cell->layoutImage ? cell->layoutImage->gameObject() : nullptr);
    }
    // No extra tap follows an unlock, so this also checks that unlocking a skin selects it.
    if (!popup || !cell || popup->selectedView() != cell.get()) co_return Fail("\"" + id + "\" was not chosen");
    co_await eng::WaitForSeconds{kSettleSeconds};
    if (popup) co_await TapObject(Find(popup->gameObject(), "Panel/Close"));
    co_await eng::WaitForSeconds{kOpenSeconds};
}

// Opens the reward screen with the gift button, claims, and takes the closing of the screen as the
// sign that the reward was granted.
eng::Routine SkinAutoplayer::ClaimReward() {
    eng::Ref<eng::GameObject> screen = Find(hud->gameObject(), "RewardScreen");
    eng::Ref<RewardController> reward = screen ? screen->GetComponent<RewardController>() : nullptr;
    if (!reward) co_return Fail("the HUD has no reward screen");
    co_await TapObject(Find(hud->gameObject(), "Bottom/Gift"));
    // The pause covers the screen's own decline delay plus a margin, so it is fully shown before
    // anything is pressed.
    co_await eng::WaitForSeconds{RewardController::kDeclineDelay + kSettleSeconds};
    if (!screen || !screen->activeInHierarchy()) co_return Fail("the reward screen did not open");
    eng::Log::Info("skin autoplay: reward screen open at frame ", eng::Engine::Get().frame());
    co_await AwaitVideo();
    if (!reward) co_return Fail("the reward screen went while a video loaded");
    co_await TapObject(reward->claimTransform ? reward->claimTransform->gameObject() : nullptr);
    for (int waited = 0; screen && screen->activeInHierarchy();) {
        if (WarningOpen()) co_return Fail("no video to claim the reward: the warning dialog shows");
        if (++waited > kStuckFrames) co_return Fail("the reward was never granted");
        co_await eng::NextFrame{};
    }
    co_await DismissVideo();
}

// Queues the press now and schedules the moves, then returns without waiting. No release is queued
// here, so the stroke stays held.
void SkinAutoplayer::StartStroke() {
    GameController* g = GameController::Current();
    ErasingController* ctrl = g ? g->erasingController.get() : nullptr;
    if (!ctrl) return;
    // A zig-zag over the picture, held down: judged only at release, so it stays on screen.
    const eng::Vec2 path[] = {{-1.4f, 1.2f}, {-0.7f, 0.1f}, {0, 1.2f}, {0.7f, 0.1f}, {1.4f, 1.2f}};
    eng::Input::QueuePointerDown(pointerId(), ctrl->ScreenPositionFor(path[0]));
    eng::Vec2 last = path[0];
    // Each of the five points gets six moves 0.016 s apart: 30 moves, the last at 0.48 s. The
    // first leg starts and ends at path[0], so the finger rests there for about 0.1 s.
    float t = 0;
    for (const eng::Vec2& p : path) {
        const eng::Vec2 from = last;
        for (int k = 1; k <= 6; ++k) {
            t += 0.016f;
            // Screen positions are worked out now, not when the move fires, so the view must not
            // change during the stroke.
            const eng::Vec2 at = ctrl->ScreenPositionFor(from + (p - from) * (k / 6.0f));
            eng::Tweens::DelayedCall(t, [at, pointer = pointerId()] {
                eng::Input::QueuePointerMove(pointer, at);
            }).SetLink(this);
        }
        last = p;
    }
}

void SkinAutoplayer::Finish(const std::string& what) {
    // Any text that does not begin with "stopped" counts as success, so failure messages must keep
    // that prefix.
    FinishRun("skin autoplay: " + what, what.rfind("stopped", 0) != 0);
}

void SkinAutoplayer::Reflect(eng::FieldVisitor& f) {
    Autoplayer::Reflect(f);
    f.Field("hud", hud);
    f.Field("script", script);
}

}  // namespace scr
