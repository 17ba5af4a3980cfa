/*
 * Gives the built-in players their shared tools: queued taps, waits counted in frames, a view of
 * the ad card, and the start and end of a run. A player's routine awaits Tap and WaitUntil; a
 * timeout is only recorded through Fail, so the routine must test stopped() after a wait.
 * FinishRun reports the result to the watch only if this player claimed the run and still holds
 * it.
 */
#include "autoplay/Autoplayer.h"

#include <cstdio>
#include <cstdlib>

#include "autoplay/GameAutoplayer.h"
#include "autoplay/GridAutoplayer.h"
#include "autoplay/SkinAutoplayer.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/platform/Autoplay.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "game/GameController.h"
#include "sdk/ads/HouseAdOverlay.h"
#include "shared/GameContext.h"

namespace scr {

eng::Vec2 Autoplayer::ScreenCentre(const eng::RectTransform& rt) {
    eng::Vec2 c[4];
    rt.GetCanvasCorners(c);
    // Averages two corners in canvas units, then scales to pixels: a centre of (100, 50) at scale
    // 2 gives (200, 100).
    const eng::Vec2 mid{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    const eng::Canvas* canvas = rt.canvas();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    return {mid.x * scale, mid.y * scale};
}

bool Autoplayer::LevelReady() {
    const GameController* game = GameController::Current();
    return game && game->LevelReady();
}

Autoplayer::AdCard Autoplayer::AdCardOnScreen() {
    AdCard card;
    const sdk::ads::HouseAdOverlay* overlay = sdk::ads::HouseAdOverlay::Current();
    if (!overlay || !overlay->cardShowing()) return card;
    card.showing = true;
    card.rewarded = overlay->format() == sdk::ads::AdFormat::Rewarded;
    card.closeAvailable = overlay->closeAvailable();
    card.progress = overlay->progress();
    // close stays null while the button is hidden, and a Tap on a null target does nothing.
    if (const eng::GameObject* close = overlay->closeButton())
        if (close->activeInHierarchy()) card.close = close->GetComponent<eng::RectTransform>();
    return card;
}

void Autoplayer::ClaimRun() {
    eng::Autoplay::Claim(player_);
    claimed_ = true;
}

bool Autoplayer::ClaimScreenRun(const char* envName, std::string& script) {
    // A script from the scene wins over the environment. It is filled in place, so the caller
    // reads the final text from its own variable.
    if (script.empty())
        if (const char* env = std::getenv(envName)) script = env;
    if (script.empty()) return false;
    if (GameContext::Of(*this).Get<AutoplayRequest>().levels > 0) {
        eng::Log::Warning(player_, ": not with --autoplay, which drives the pointer too");
        return false;
    }
    // No --autoplay run exists at this point, so one is begun before it is claimed.
    eng::Autoplay::Begin(1);
    ClaimRun();
    return true;
}

void Autoplayer::FinishRun(const std::string& line, bool succeeded) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (!succeeded) eng::Log::Error(line);
    if (!quitWhenDone) return;
    if (claimed_ && eng::Autoplay::Player() == player_) eng::Autoplay::Finish(succeeded);
    eng::Engine::Get().RequestQuit();
}

void Autoplayer::Progress() { eng::Autoplay::Progress(); }

eng::Routine Autoplayer::Tap(eng::Vec2 screen) {
    eng::Input::QueuePointerDown(pointerId_, screen);
    // Press and release go into separate frames so that one frame runs with the pointer down.
    co_await eng::NextFrame{};
    eng::Input::QueuePointerUp(pointerId_, screen);
    co_await eng::NextFrame{};
}

eng::Routine Autoplayer::Tap(eng::Ref<eng::RectTransform> target) {
    if (!target) co_return;
    co_await Tap(ScreenCentre(*target));
}

eng::Routine Autoplayer::WaitUntil(std::function<bool()> ready, int frames, std::string reason) {
    for (int waited = 0; !ready();) {
        // With frames = 2 the condition is tested three times, with two waits between, before the
        // run fails.
        if (++waited > frames) {
            Fail(std::move(reason));
            co_return;
        }
        co_await eng::NextFrame{};
    }
}

void Autoplayer::Fail(std::string reason) {
    // The first reason is kept, so a follow-on failure cannot hide it.
    if (failure_.empty()) failure_ = std::move(reason);
}

void Autoplayer::Reflect(eng::FieldVisitor& f) { f.Field("quitWhenDone", quitWhenDone); }

void RegisterAutoplayComponents() {
    eng::ComponentRegistry::Register<GameAutoplayer>("GameAutoplayer");
    eng::ComponentRegistry::Register<SkinAutoplayer>("SkinAutoplayer");
    eng::ComponentRegistry::Register<GridAutoplayer>("GridAutoplayer");
}

}  // namespace scr
