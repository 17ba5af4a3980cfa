#include "autoplay/SkinAutoplayer.h"

#include <chrono>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "game/GameController.h"
#include "player/UserData.h"
#include "sdk/ads/HouseAdOverlay.h"
#include "services/AdvertiseManager.h"
#include "autoplay/GameAutoplayer.h"
#include "screens/RewardController.h"
#include "screens/SkinRewards.h"

namespace scr {
namespace {

constexpr int kPointer = 8;

std::string Owned() {
    std::string out;
    if (UserData::current())
        for (const auto& id : UserData::current()->unlockedEraserIds)
            out += (out.empty() ? "" : " ") + id;
    return out;
}

std::string BrushSkin(const char* who) {
    EraseBrushController* brush = BrushOrScene({}, who);
    return brush && brush->eraserProperty ? brush->eraserProperty->id : "(none)";
}

eng::GameObject* Find(eng::GameObject* root, const std::string& path) {
    eng::Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? t->gameObject() : nullptr;
}

}  // namespace

void SkinAutoplayer::Start() {
    if (!GameAutoplayer::ClaimScreenRun("skin autoplay", "SCRUBLA_AUTOPLAY_SKIN", script)) return;
    if (!hud) hud = CanvasController::current();
    if (!hud) {
        Finish("stopped: the scene has no HUD");
        return;
    }
    eng::EventSystem::Get().Install();
    StartCoroutine(Play());
}

eng::Routine SkinAutoplayer::Tap(eng::GameObject* target) {
    auto* rt = target ? target->GetComponent<eng::RectTransform>() : nullptr;
    if (!rt) co_return;
    co_await GameAutoplayer::TapAt(kPointer, GameAutoplayer::ScreenCentre(*rt));
}

eng::Routine SkinAutoplayer::DismissVideo() {
    // The video card stays up after its reward until the player closes it.
    for (int waited = 0; waited < kStuckFrames; ++waited) {
        sdk::ads::HouseAdOverlay* overlay = sdk::ads::HouseAdOverlay::Current();
        if (!overlay || !overlay->cardShowing()) co_return;
        if (overlay->closeAvailable())
            for (eng::Button* b : overlay->gameObject()->GetComponentsInChildren<eng::Button>())
                if (b->gameObject()->name() == "Close" && b->gameObject()->activeInHierarchy()) {
                    co_await Tap(b->gameObject());
                    break;
                }
        co_await eng::NextFrame{};
    }
}

eng::Routine SkinAutoplayer::AwaitVideo() {
    // The video loads in real time on the ad service's thread, however fast frames run.
    auto* ads = AdvertiseManager::Instance();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ads && ads->RewardedAdLoading() && std::chrono::steady_clock::now() < giveUp) co_await eng::NextFrame{};
}

bool SkinAutoplayer::WarningOpen() const {
    return hud->warningController && hud->warningController->gameObject()->activeInHierarchy();
}

eng::Routine SkinAutoplayer::Play() {
    int waited = 0;
    for (GameController* g = GameController::Current();
         !(g && g->level() && !g->loading() && g->state()->levelLoadingFinished &&
           !hud->startLoadRunning());
         g = GameController::Current()) {
        if (++waited > kStuckFrames) co_return Finish("stopped: the level never loaded");
        co_await eng::NextFrame{};
    }
    eng::Log::Info("skin autoplay: the brush starts with ", BrushSkin("skin autoplay"),
                   ", owned: ", Owned());
    if (script == "reward")
        co_await ClaimReward();
    else
        co_await ChooseInPopup(script);
    if (!failure_.empty()) {
        co_await eng::WaitForSeconds{0.5f};  // so that a closing screenshot shows why
        co_return Finish("stopped: " + failure_);
    }
    StartStroke();
    co_await eng::WaitForSeconds{0.6f};
    EraseBrushController* brush = BrushOrScene({}, "skin autoplay");
    const auto& skin = brush ? brush->eraserProperty : nullptr;
    if (!skin) co_return Finish("stopped: the brush has no skin");
    char line[160];
    std::snprintf(line, sizeof line,
                  "%s chosen (scale %.2f, radius %.2f), owned: ", skin->id.c_str(), skin->scale,
                  skin->detectPointRadius);
    Finish(line + Owned());
}

eng::Routine SkinAutoplayer::ChooseInPopup(const std::string& id) {
    EraserPopup* popup = hud->eraserPopup.get();
    eng::GameObject* button = Find(hud->gameObject(), "Bottom/Erasers");
    if (!popup || !button) {
        failure_ = "the HUD has no eraser popup or no button for it";
        co_return;
    }
    co_await Tap(button);
    co_await eng::WaitForSeconds{0.4f};
    if (!popup->gameObject()->activeInHierarchy()) {
        failure_ = "the popup did not open";
        co_return;
    }
    EraserSelectionView* cell = nullptr;
    for (const auto& c : popup->selections)
        if (c && c->SkinId() == id) cell = c.get();
    if (!cell) {
        failure_ = "the popup has no cell for \"" + id + "\"";
        co_return;
    }
    eng::Log::Info("skin autoplay: popup open at frame ", eng::Engine::Get().frame());
    if (!cell->IsUnlocked()) {
        co_await AwaitVideo();
        co_await Tap(cell->buttonUnlock->gameObject());
        int waited = 0;
        while (!cell->IsUnlocked()) {
            if (WarningOpen()) {
                failure_ = "no video to unlock \"" + id + "\": the warning dialog shows";
                co_return;
            }
            if (++waited > kStuckFrames) {
                failure_ = "the video for \"" + id + "\" never granted";
                co_return;
            }
            co_await eng::NextFrame{};
        }
        eng::Log::Info("skin autoplay: ", id, " unlocked at frame ", eng::Engine::Get().frame());
        co_await DismissVideo();
        co_await eng::WaitForSeconds{0.5f};
    } else {
        co_await Tap(cell->layoutImage->gameObject());
    }
    if (popup->selectedView() != cell) {
        failure_ = "\"" + id + "\" was not chosen";
        co_return;
    }
    co_await eng::WaitForSeconds{0.5f};
    co_await Tap(Find(popup->gameObject(), "Panel/Close"));
    co_await eng::WaitForSeconds{0.4f};
}

eng::Routine SkinAutoplayer::ClaimReward() {
    eng::GameObject* screen = Find(hud->gameObject(), "RewardScreen");
    auto* reward = screen ? screen->GetComponent<RewardController>() : nullptr;
    if (!reward) {
        failure_ = "the HUD has no reward screen";
        co_return;
    }
    co_await Tap(Find(hud->gameObject(), "Bottom/Gift"));
    co_await eng::WaitForSeconds{RewardController::kDeclineDelay + 0.5f};
    if (!screen->activeInHierarchy()) {
        failure_ = "the reward screen did not open";
        co_return;
    }
    eng::Log::Info("skin autoplay: reward screen open at frame ", eng::Engine::Get().frame());
    co_await AwaitVideo();
    co_await Tap(reward->claimTransform ? reward->claimTransform->gameObject() : nullptr);
    int waited = 0;
    while (screen->activeInHierarchy()) {
        if (WarningOpen()) {
            failure_ = "no video to claim the reward: the warning dialog shows";
            co_return;
        }
        if (++waited > kStuckFrames) {
            failure_ = "the reward was never granted";
            co_return;
        }
        co_await eng::NextFrame{};
    }
    co_await DismissVideo();
}

void SkinAutoplayer::StartStroke() {
    GameController* g = GameController::Current();
    ErasingController* ctrl = g ? g->erasingController.get() : nullptr;
    if (!ctrl) return;
    // A zig-zag over the picture, held down: judged only at release, so it stays on screen.
    const eng::Vec2 path[] = {{-1.4f, 1.2f}, {-0.7f, 0.1f}, {0, 1.2f}, {0.7f, 0.1f}, {1.4f, 1.2f}};
    eng::Input::QueuePointerDown(kPointer, ctrl->ScreenPositionFor(path[0]));
    eng::Vec2 last = path[0];
    float t = 0;
    for (const eng::Vec2& p : path) {
        const eng::Vec2 from = last;
        for (int k = 1; k <= 6; ++k) {
            t += 0.016f;
            const eng::Vec2 at = ctrl->ScreenPositionFor(from + (p - from) * (k / 6.0f));
            eng::Tweens::DelayedCall(t, [at] {
                eng::Input::QueuePointerMove(kPointer, at);
            }).SetLink(this);
        }
        last = p;
    }
}

void SkinAutoplayer::Finish(const std::string& what) {
    GameAutoplayer::FinishScreenRun("skin autoplay", what, quitWhenDone);
}

void SkinAutoplayer::Reflect(eng::FieldVisitor& f) {
    f.Field("hud", hud);
    f.Field("script", script);
    f.Field("quitWhenDone", quitWhenDone);
}

}  // namespace scr
