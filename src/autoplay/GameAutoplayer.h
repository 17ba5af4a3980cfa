// GameAutoplayer: plays the whole game by itself through the real pointer path, for
// --autoplay N on the main scene, CI and tests.
//
// It waits for the loading screen to go, then for every level: plans and draws each
// stage's stroke (EraseAutoplayer), waits for the next button to accept presses, presses
// it at its on-screen rectangle, answers the rating dialog when it shows (by pressing its
// "later" answer), and waits for the next level. An ad card that comes up on the way
// (an interstitial between levels) is closed as a player would: it waits for the close
// button (a rewarded video also for its reward) and presses it where it is on screen. After `levels` levels (or when
// stuck) it prints one line and quits the game, which saves the player record:
//     autoplay: 26 levels won of 26, 31 strokes, 0 failed, 5230 frames
// A level counts as won when the game raises its win. It gives up (and says why) when a
// stage cannot be planned, when strokes keep failing, or when nothing moves for
// kStuckFrames frames; the line then ends with "stopped: <why>" and an error line follows.
// The levels come from --autoplay N (the app's AutoplayRequest) unless `levels` is set.
//
// Hints: with `hints` set (or SCRUBLA_AUTOPLAY_HINTS=ads|scripted in the environment) it
// presses the hint button at the start of every stage and solves the stage in hint mode.
// "ads" takes whatever the ad manager answers: it sits through a house-ad card until its
// bar is full and closes it, or, with no ad, closes the warning and plays on without a hint; "scripted" answers the
// game's rewarded-ad requests itself, granting each at once, so a run shows hint mode on a machine with no ad service.
// The line then counts the hints: "..., 0 failed, 3 hints, 620 frames".
#pragma once

#include <string>

#include "autoplay/Autoplayer.h"
#include "engine/core/Routine.h"
#include "erase/EraseAutoplayer.h"
#include "game/GameController.h"
#include "screens/CanvasController.h"
#include "screens/WarningController.h"

namespace scr {

class GameAutoplayer : public Autoplayer {
public:
    eng::Ref<GameController> game;
    eng::Ref<CanvasController> hud;
    // Levels to play; 0 = off unless the command line's --autoplay asks.
    int levels = 0;
    enum class Hints { Off, Ads, Scripted };
    Hints hints = Hints::Off;

    static constexpr int kStuckFrames = 1200;
    static constexpr int kTriesPerStage = 3;
    static constexpr double kAdSeconds = 60;  // real time an asked-for hint may take
    // Game seconds one hint pulse is watched when the scene has no hint controller to say.
    static constexpr float kHintPulseSeconds = 1.5f;
    // A dialog's or the ad card's button is tried again this often while it takes no press.
    static constexpr int kRetapFrames = 30;
    static constexpr int kPointer = 7;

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
    GameAutoplayer() : Autoplayer("game", kPointer) {}
    const Summary& summary() const { return summary_; }
    std::string SummaryLine() const;

    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Routine Play();
    // Presses the hint button and waits for the hint or the warning (which it closes).
    eng::Routine TakeHint();
    eng::Routine CloseWarning(eng::Ref<WarningController> warning);
    // Closes the ad card that shows, if any (the run fails when it never can be closed).
    eng::Routine CloseAdCard();
    // Answers the rating dialog by its "later" answer once a finger can press it; false
    // while no such dialog shows.
    eng::Routine AnswerRating(bool& answered);
    void Finish(std::string reason);
    int PlayerLevel() const;

    Summary summary_;
    long startFrame_ = 0;
};

}  // namespace scr
