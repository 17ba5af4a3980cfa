// Autoplayer: the base of the built-in players that play the game through the real pointer
// path (the whole game for --autoplay N, the skin screens, the level-select grids).
//
// A player claims the run when it starts, plays it as one routine of taps and waits, and
// ends it once, which prints its one line and quits the game:
//     void Start() override {
//         if (!ClaimScreenRun("SCRUBLA_AUTOPLAY_GRID", script)) return;   // or ClaimRun()
//         StartCoroutine(Play());
//     }
//     eng::Routine Play() {
//         co_await WaitUntil(LevelReady, kStuckFrames, "the level never loaded");
//         if (stopped()) co_return FinishRun("grid autoplay: stopped: " + failure(), false);
//         co_await Tap(button);          // press, a frame, release, a frame
//         ...
//     }
// WaitUntil looks at its condition once a frame (the first time at once) and, after
// `frames` frames without it, fails the run with `reason`; a failed run stays failed
// (stopped(), failure()). Everything a routine holds across a co_await is a Ref: any frame
// may take a dialog, a scene or the ad card away. ClaimRun and ClaimScreenRun tell the main
// loop's watch (engine/platform/Autoplay.h) that this player took the run; every step
// forward calls Progress(); FinishRun ends the watch and quits unless quitWhenDone is off.
// Traps: a screen player steps aside (one warning) when --autoplay runs, since both drive
// the pointer. Each player has a pointer id of its own, so the engine never mixes two
// players' presses.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Types.h"
#include "engine/ui/RectTransform.h"

namespace scr {

// What the app read from its command line for the built-in players (a game-context
// value): the levels --autoplay asks for, 0 when it is not given.
struct AutoplayRequest {
    int levels = 0;
};

class Autoplayer : public eng::Component {
public:
    bool quitWhenDone = true;

    // Screen position (pixels, origin bottom-left) of a UI element's centre.
    static eng::Vec2 ScreenCentre(const eng::RectTransform& rt);
    // A level of the session's game controller can be played (GameController::LevelReady).
    static bool LevelReady();
    // The ad card the ad service shows over the game, as a player sees it.
    struct AdCard {
        bool showing = false;
        bool rewarded = false;
        bool closeAvailable = false;
        float progress = 0;  // a rewarded video's bar, 0 to 1
        eng::Ref<eng::RectTransform> close;
    };
    static AdCard AdCardOnScreen();

    void Reflect(eng::FieldVisitor& f) override;

protected:
    // `player` names the run for the watch and the log ("game", "grid autoplay").
    Autoplayer(const char* player, int pointerId) : player_(player), pointerId_(pointerId) {}

    // The run --autoplay N began (AutoplayRequest): this player takes it.
    void ClaimRun();
    // A screen player's run: the script comes from `envName` when the scene gave none; false
    // (nothing to play, or --autoplay drives the pointer already) leaves the run alone.
    bool ClaimScreenRun(const char* envName, std::string& script);
    // Prints `line` (and an error line with it when the run failed), ends the run and quits
    // the game when quitWhenDone.
    void FinishRun(const std::string& line, bool succeeded);
    // A step forward: the watch's stall counter starts again.
    static void Progress();

    // Press, a frame, release, a frame, with this player's pointer.
    eng::Routine Tap(eng::Vec2 screen);
    // The same at a UI element's centre; nothing when it has gone.
    eng::Routine Tap(eng::Ref<eng::RectTransform> target);
    eng::Routine WaitUntil(std::function<bool()> ready, int frames, std::string reason);

    // Game seconds a player gives the screens, as a finger would: a popup or grid opening,
    // a screen settling after a change (a drag's scroll, a video closed, a choice made),
    // and a failure left on screen so that a closing screenshot shows it.
    static constexpr float kOpenSeconds = 0.4f;
    static constexpr float kSettleSeconds = 0.5f;
    static constexpr float kShowWhySeconds = 0.5f;

    void Fail(std::string reason);
    bool stopped() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    int pointerId() const { return pointerId_; }

private:
    const char* player_;
    int pointerId_;
    bool claimed_ = false;
    std::string failure_;
};

// Registers the three players with the template reader (the main scene holds them). The
// app calls it; repeated calls do nothing.
void RegisterAutoplayComponents();

}  // namespace scr
