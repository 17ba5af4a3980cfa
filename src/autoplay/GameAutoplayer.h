// GameAutoplayer: plays the whole game by itself through the real pointer path, for
// --autoplay N on the main scene, CI and tests.
//
// It waits for the loading screen to go, then for every level: plans and draws each
// stage's stroke (EraseAutoplayer), waits for the next button to accept presses, presses
// it at its on-screen rectangle, answers the rating dialog when it shows (by pressing its
// "later" answer), and waits for the next level. An ad card that comes up on the way
// (an interstitial between levels) is closed as a player would: it waits for the close
// button (a rewarded video also for its reward) and presses it where it is on screen. After `levels` levels (or when stuck) it
// prints one line and quits the game, which saves the player record:
//     autoplay: 26 levels won of 26, 31 strokes, 0 failed, 5230 frames
// A level counts as won when the game raises its win. It gives up (and says why) when a
// stage cannot be planned, when strokes keep failing, or when nothing moves for
// kStuckFrames frames; the line then ends with "stopped: <why>" and an error line follows.
//
// Hints: with `hints` set (or SCRUBLA_AUTOPLAY_HINTS=ads|scripted in the environment) it
// presses the hint button at the start of every stage and solves the stage in hint mode.
// "ads" takes whatever the ad manager answers: it sits through a house-ad card until its
// bar is full and closes it, or, with no ad, closes the warning and plays on without a hint; "scripted" answers the game's rewarded-ad requests itself, granting
// each at once, so a run shows hint mode on a machine with no ad service. The line then
// counts the hints: "..., 0 failed, 3 hints, 620 frames".
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/RectTransform.h"
#include "erase/EraseAutoplayer.h"
#include "game/GameController.h"
#include "screens/CanvasController.h"
#include "screens/WarningController.h"

namespace scr {

class GameAutoplayer : public eng::Component {
public:
    eng::Ref<GameController> game;
    eng::Ref<CanvasController> hud;
    // Levels to play; 0 = off unless the command line's --autoplay asks.
    int levels = 0;
    bool quitWhenDone = true;
    enum class Hints { Off, Ads, Scripted };
    Hints hints = Hints::Off;

    static constexpr int kStuckFrames = 1200;
    static constexpr int kTriesPerStage = 3;
    static constexpr double kAdSeconds = 60;  // real time an asked-for hint may take

    struct Summary {
        int levelsWon = 0;
        int strokes = 0;
        int failedStrokes = 0;
        int hints = 0;         // stages played in hint mode
        int hintsRefused = 0;  // asked, but no ad was there
        int adsClosed = 0;
        long frames = 0;
        bool finished = false;
        std::string stopReason;  // empty when every level was won
    };
    const Summary& summary() const { return summary_; }
    std::string SummaryLine() const;

    // Screen position (pixels, origin bottom-left) of a UI element's centre.
    static eng::Vec2 ScreenCentre(const eng::RectTransform& rt);
    // A finger's tap at a screen position with the given pointer: press, a frame, release,
    // a frame. The other autoplayers (skins, grids) tap through it too.
    static eng::Routine TapAt(int pointerId, eng::Vec2 screen);
    // The screen players' run ("skin autoplay", "grid autoplay"): Claim takes the script from
    // `envName` when the scene gave none and claims the run like --autoplay, so that a stop
    // exits with 1 and a stuck one is stopped; false (nothing to play, or --autoplay drives
    // the pointer already) leaves the run alone. Finish prints "PLAYER: WHAT", an error
    // line too when WHAT starts with "stopped", and ends the run.
    static bool ClaimScreenRun(const char* player, const char* envName, std::string& script);
    static void FinishScreenRun(const char* player, const std::string& what, bool quit);

    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Routine Play();
    eng::Routine Tap(eng::Vec2 screen);
    // Presses the hint button and waits for the hint or the warning (which it closes).
    eng::Routine TakeHint();
    eng::Routine CloseWarning(WarningController& warning);
    // Closes the ad card that shows, if any; false when it never could be closed.
    eng::Routine CloseAdCard(bool& ok);
    void Finish(std::string reason);

    Summary summary_;
    long startFrame_ = 0;
    std::string hintTrouble_;  // set by TakeHint when it got stuck
};

}  // namespace scr
