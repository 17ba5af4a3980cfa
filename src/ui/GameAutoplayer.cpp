/*
 * Plays a number of levels unattended, queueing pointer presses for the buttons and leaving the
 * strokes to an EraseAutoplayer, then prints one summary line. Start settles the options and finds
 * the game and HUD; Play then runs as a coroutine that watches the game's state frame by frame and
 * awaits TakeHint, CloseWarning and CloseAdCard when they are needed. A wait that passes its limit
 * ends the run in Finish with a reason, and trouble during a hint reaches Play through
 * hintTrouble_. ClaimScreenRun and FinishScreenRun give other scripted players the same claim and
 * report steps.
 */
#include "ui/GameAutoplayer.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "game/UserData.h"
#include "sdk/ads/HouseAdOverlay.h"

// The main loop's watch over --autoplay runs, where the engine has one: it must hear that
// this player took the run, of every step forward, and of the end.
#if __has_include("engine/platform/Autoplay.h")
#include "engine/platform/Autoplay.h"
#define SCRUBLA_AUTOPLAY_WATCH 1
#endif

namespace scr {
namespace {

// Tap presses and releases with this one id; callers of TapAt bring their own.
constexpr int kAutoplayPointer = 7;

// This and the two functions below have empty bodies when the watch header is absent, so their
// callers need no #if.
void TellClaim() {
#ifdef SCRUBLA_AUTOPLAY_WATCH
    eng::Autoplay::Claim("game");
#endif
}
void TellProgress() {
#ifdef SCRUBLA_AUTOPLAY_WATCH
    eng::Autoplay::Progress();
#endif
}
// maybe_unused, because without the watch nothing reads allWon.
void TellFinish([[maybe_unused]] bool allWon) {
#ifdef SCRUBLA_AUTOPLAY_WATCH
    eng::Autoplay::Finish(allWon);
#endif
}

// A button a finger can press now: interactable, and no group above it lets the pointer
// through (dialogs do while they fade in).
bool Reachable(const eng::Button& button) {
    if (!button.IsInteractable()) return false;
    // Starts at the button's own object and climbs to the root, so a single group with
    // blocksRaycasts off anywhere on that path is enough to rule the button out.
    for (const eng::Transform* t = &button.gameObject()->transform(); t; t = t->parent())
        for (const eng::CanvasGroup* g : t->gameObject()->GetComponents<eng::CanvasGroup>())
            if (!g->blocksRaycasts) return false;
    return true;
}

bool AdCardShowing() {
    const sdk::ads::HouseAdOverlay* overlay = sdk::ads::HouseAdOverlay::Current();
    return overlay && overlay->cardShowing();
}

}  // namespace

// Averages two opposite corners, then scales canvas units to the screen units the input queue
// takes. Corners (100, 200) and (300, 260) have their middle at (200, 230), which a scale factor
// of 2 turns into (400, 460). Without a canvas the scale is 1.
eng::Vec2 GameAutoplayer::ScreenCentre(const eng::RectTransform& rt) {
    eng::Vec2 c[4];
    rt.GetCanvasCorners(c);
    const eng::Vec2 mid{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    const eng::Canvas* canvas = rt.canvas();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    return {mid.x * scale, mid.y * scale};
}

void GameAutoplayer::Start() {
    // A count set on the component wins; the command line only replaces a zero. If there is still
    // none, the component stays idle and claims nothing.
    if (levels == 0 && eng::CommandLine::Current().autoplay > 0) levels = eng::CommandLine::Current().autoplay;
    if (levels <= 0) return;
    // The environment is read only while the field is Off, so a choice made on the component
    // stands. An unknown word is logged and the run goes on without hints.
    if (hints == Hints::Off) {
        const char* env = std::getenv("SCRUBLA_AUTOPLAY_HINTS");
        const std::string h = env ? env : "";
        if (h == "ads") hints = Hints::Ads;
        if (h == "scripted") hints = Hints::Scripted;
        if (!h.empty() && hints == Hints::Off)
            eng::Log::Error("SCRUBLA_AUTOPLAY_HINTS must be \"ads\" or \"scripted\", got \"", h, "\"; no hints taken");
    }
    // Claimed before the checks below, so a run that fails them is already this player's when
    // Finish reports its end.
    TellClaim();
    if (!game) game = GameController::Current();
    if (!hud) hud = CanvasController::current();
    if (!game || !hud || !game->erasingController) {
        Finish("the scene has no game controller, HUD or erasing controller");
        return;
    }
    // Replaces the rewarded ad with an immediate success, so the hint needs no ad to be loaded or
    // watched; the second callback is ignored.
    if (hints == Hints::Scripted)
        game->rewardedAdOverride = [](std::function<void()> succeeded, std::function<void()>) {
            if (succeeded) succeeded();
        };
    eng::EventSystem::Get().Install();
    startFrame_ = eng::Engine::Get().frame();
    StartCoroutine(Play());
}

// Decides whether another scripted player may take the run, and claims it if so. Text already in
// script wins, otherwise the environment variable fills it; it stays filled even when --autoplay
// makes the answer false.
bool GameAutoplayer::ClaimScreenRun(const char* player, const char* envName, std::string& script) {
    if (script.empty())
        if (const char* env = std::getenv(envName)) script = env;
    if (script.empty()) return false;
    if (eng::CommandLine::Current().autoplay > 0) {
        eng::Log::Warning(player, ": not with --autoplay, which drives the pointer too");
        return false;
    }
    eng::Autoplay::Begin(1);
    eng::Autoplay::Claim(player);
    return true;
}

// Reads the outcome from the start of the text: "stopped: no button" is logged as an error and
// reported as a failure, while "3 taps, then stopped" counts as a success.
void GameAutoplayer::FinishScreenRun(const char* player, const std::string& what, bool quit) {
    std::printf("%s: %s\n", player, what.c_str());
    std::fflush(stdout);
    const bool failed = what.rfind("stopped", 0) == 0;
    if (failed) eng::Log::Error(player, ": ", what);
    // The end is reported only by the player the watch has on record, so one that does not hold
    // the claim cannot end another's run.
    if (eng::Autoplay::Player() == player) eng::Autoplay::Finish(!failed);
    if (quit) eng::Engine::Get().RequestQuit();
}

// One tap takes two frames: the press gets a frame to be seen before the release is queued, and
// the release gets one before the caller looks at the result.
eng::Routine GameAutoplayer::TapAt(int pointerId, eng::Vec2 screen) {
    eng::Input::QueuePointerDown(pointerId, screen);
    co_await eng::NextFrame{};
    eng::Input::QueuePointerUp(pointerId, screen);
    co_await eng::NextFrame{};
}

eng::Routine GameAutoplayer::Tap(eng::Vec2 screen) {
    co_await TapAt(kAutoplayPointer, screen);
}

// Presses the hint button and follows it to one of three ends: the hint is active, a warning
// refuses it, or a limit passes. A passed limit sets hintTrouble_, which makes Play stop the run;
// a refusal is only counted, and the stage is played without a hint.
eng::Routine GameAutoplayer::TakeHint() {
    int waited = 0;
    while (!hud->canPressHintNow() || !hud->buttonHint || !hud->buttonHint->gameObject()->activeInHierarchy()) {
        if (++waited > kStuckFrames) {
            hintTrouble_ = "the hint button never became ready";
            co_return;
        }
        co_await eng::NextFrame{};
    }
    co_await Tap(ScreenCentre(*hud->buttonHint->gameObject()->GetComponent<eng::RectTransform>()));
    // An ad card plays in real time, seconds of it, however fast the frames go.
    const double asked = eng::Time::realtimeSinceStartup;
    for (int frame = 0;; ++frame) {
        sdk::ads::HouseAdOverlay* overlay = sdk::ads::HouseAdOverlay::Current();
        const bool card = overlay && overlay->cardShowing();
        // An active hint is not enough while the card is still up: the loop goes on until the card
        // has closed, as strokes follow soon after.
        if (game->hintActive() && !card) break;
        WarningController* warning = hud->warningController.get();
        if (!card && warning && warning->IsOpen()) {
            ++summary_.hintsRefused;
            eng::Log::Info("autoplay: no rewarded ad for the hint; playing on without one");
            co_await CloseWarning(*warning);
            co_return;
        }
        if (card) {
            TellProgress();  // watching the ad is the step forward here
            // Closing a rewarded video before its bar is full forfeits the reward.
            const bool watched = overlay->format() != sdk::ads::AdFormat::Rewarded || overlay->progress() >= 1;
            // Tries again only when the loop count is a multiple of 30, so a lost press is
            // repeated while one that worked has time to take the card away.
            if (watched && overlay->closeAvailable() && frame % 30 == 0) {
                for (eng::Button* b : overlay->gameObject()->GetComponentsInChildren<eng::Button>())
                    if (b->gameObject()->name() == "Close")
                        co_await Tap(ScreenCentre(*b->gameObject()->GetComponent<eng::RectTransform>()));
            }
        }
        if (eng::Time::realtimeSinceStartup - asked > kAdSeconds) {
            hintTrouble_ = "the hint was never granted nor refused";
            co_return;
        }
        co_await eng::NextFrame{};
    }
    ++summary_.hints;
    // Looks at one pulse before it plays, as a player would (and a screenshot can).
    co_await eng::WaitForSeconds{game->hintController ? game->hintController->duration : 1.5f};
}

// The panel takes presses once it has faded in; a tap before that is lost, so tap again.
eng::Routine GameAutoplayer::CloseWarning(WarningController& warning) {
    auto buttons = warning.gameObject()->GetComponentsInChildren<eng::Button>();
    // The warning can be destroyed while this routine is suspended. The Ref is tested at the top
    // of each turn, and a warning that has gone counts as closed.
    eng::Ref<WarningController> alive(&warning);
    for (int frame = 0; alive && alive->IsOpen(); ++frame) {
        const bool ready = !alive->canvasGroup || alive->canvasGroup->blocksRaycasts;
        if (ready && !buttons.empty() && frame % 30 == 0)
            co_await Tap(ScreenCentre(*buttons.front()->gameObject()->GetComponent<eng::RectTransform>()));
        if (frame > kStuckFrames) {
            hintTrouble_ = "the warning never closed";
            co_return;
        }
        co_await eng::NextFrame{};
    }
}

// Reports through ok, a reference that must outlive the awaits; Play keeps the bool as a local and
// awaits this routine, so it does. With no card showing, ok is true and adsClosed is not raised.
eng::Routine GameAutoplayer::CloseAdCard(bool& ok) {
    ok = true;
    if (!AdCardShowing()) co_return;
    eng::Log::Info("autoplay: waiting to close the ad card");
    // waited counts turns rather than frames, since a turn that taps takes two frames.
    for (int waited = 0; AdCardShowing(); ++waited) {
        if (waited > kStuckFrames) {
            ok = false;
            co_return;
        }
        // Read afresh each frame: the overlay may go with a scene reset.
        const sdk::ads::HouseAdOverlay* overlay = sdk::ads::HouseAdOverlay::Current();
        const bool rewarded = overlay->format() == sdk::ads::AdFormat::Rewarded;
        const eng::GameObject* close = overlay->closeButton();
        // A rewarded card is held to full progress even when its close button is already
        // available: at 0.8 the loop waits another frame.
        if (close && overlay->closeAvailable() && (!rewarded || overlay->progress() >= 1))
            co_await Tap(ScreenCentre(*close->GetComponent<eng::RectTransform>()));
        else
            co_await eng::NextFrame{};
    }
    ++summary_.adsClosed;
    TellProgress();
}

// The whole run in one coroutine: wait for the level, solve its stages in order, wait for the next
// button, press it and wait again. Failures leave early through Finish with a reason; only a run
// that won its levels reaches the last Finish, whose empty reason means success.
eng::Routine GameAutoplayer::Play() {
    auto* bot = gameObject()->AddComponent<EraseAutoplayer>();
    bot->controller = game->erasingController;
    for (int played = 0; played < levels; ++played) {
        // The level is in place: loaded, instantiated, its first stage started, cover gone.
        int waited = 0;
        bool adClosed = true;
        while (AdCardShowing() ||
               !(game->level() && !game->loading() && game->state()->levelLoadingFinished && !hud->startLoadRunning() &&
                 !hud->levelLoadRunning())) {
            // A card can cover a level that is still loading, so it is closed from inside this
            // wait. The continue skips the counter, and the ad's time is not charged to the level.
            if (AdCardShowing()) {
                co_await CloseAdCard(adClosed);
                if (!adClosed) co_return Finish("an ad card never closed");
                continue;
            }
            if (++waited > kStuckFrames) co_return Finish("level " + std::to_string(UserData::current->level) + " never loaded");
            co_await eng::NextFrame{};
        }
        // Read only now, because level() may be null until the wait above has ended.
        const int stages = game->level()->StageCount();
        for (int stage = 0; stage < stages; ++stage) {
            bool solved = false;
            // Not asked for while a hint is already active, so one hint is not spent on top of
            // another.
            if (hints != Hints::Off && !game->hintActive()) {
                co_await TakeHint();
                if (!hintTrouble_.empty()) co_return Finish(hintTrouble_);
            }
            for (int attempt = 0; attempt < kTriesPerStage && !solved; ++attempt) {
                bool done = false;
                EraseAutoplayer::Result result;
                // The callback only stores the result and sets done; the loop below notices it on
                // a later frame. A false return means no stroke was started for this stage.
                if (!bot->Play([&](const EraseAutoplayer::Result& r) {
                        result = r;
                        done = true;
                    })) {
                    co_return Finish("stage " + std::to_string(stage + 1) + " of level " +
                                     std::to_string(UserData::current->level) + " cannot be planned: " + result.reason);
                }
                // The limit is for one stroke, so the counter shared with the other waits starts
                // again.
                waited = 0;
                // Moving points are watched for up to two loops before the stroke starts.
                while (!done) {
                    if (++waited > kStuckFrames + 2 * EraseAutoplayer::kMaxWatchFrames)
                        co_return Finish("a stroke never ended");
                    co_await eng::NextFrame{};
                }
                // Failed strokes are counted here as well: a stage solved on its second stroke
                // adds 2 to strokes and 1 to failedStrokes.
                ++summary_.strokes;
                TellProgress();
                // The controller starts the next stage inside the stroke's judgement, so the
                // stage index tells a solved stage, not the controller's completed flag.
                solved = game->stageIndex() > stage;
                if (!solved) ++summary_.failedStrokes;
                co_await eng::NextFrame{};
            }
            if (!solved)
                co_return Finish("stage " + std::to_string(stage + 1) + " of level " +
                                 std::to_string(UserData::current->level) + " failed " + std::to_string(kTriesPerStage) +
                                 " strokes");
        }
        ++summary_.levelsWon;
        TellProgress();
        // The next button takes presses 0.95 s after the win; the last level waits for it
        // too, so a closing screenshot shows the win in full.
        waited = 0;
        while (!hud->canPressNextNow()) {
            if (++waited > kStuckFrames) co_return Finish("the next button never became ready");
            co_await eng::NextFrame{};
        }
        // Leaves before the press, so no further level is loaded after the last one. With levels
        // at 3, the next button is pressed twice.
        if (played + 1 == levels) break;
        co_await Tap(ScreenCentre(*hud->buttonNext->gameObject()->GetComponent<eng::RectTransform>()));
        // Either the rating dialog opens or the cover comes up.
        waited = 0;
        while (hud->levelLoadRunning() || game->loading() || !game->state()->levelLoadingFinished) {
            eng::GameObject* rating = hud->ratingController ? hud->ratingController->gameObject() : nullptr;
            if (rating && rating->activeInHierarchy()) {
                eng::Button* answer = nullptr;
                for (eng::Button* b : rating->GetComponentsInChildren<eng::Button>()) {
                    const std::string& n = b->gameObject()->name();
                    // There is no break, so when several names match, the last button in child
                    // order is the one pressed.
                    if (n == "Later" || n == "No" || n == "Close") answer = b;
                }
                // While the dialog cannot take a press yet, control falls to the counted wait
                // below and the button is looked up again next frame.
                if (answer && Reachable(*answer)) {
                    eng::Log::Info("autoplay: answering the rating dialog with \"", answer->gameObject()->name(), "\"");
                    co_await Tap(ScreenCentre(*answer->gameObject()->GetComponent<eng::RectTransform>()));
                    // Gives the dialog time to go away, so the same answer is not pressed again at
                    // once.
                    for (int f = 0; f < kStuckFrames && rating->activeInHierarchy(); ++f) co_await eng::NextFrame{};
                    continue;
                }
            }
            if (++waited > kStuckFrames) co_return Finish("the next level never loaded");
            co_await eng::NextFrame{};
        }
    }
    Finish("");
}

// The hints part appears only with hints on, and the stopped part only with a reason, for example
// "autoplay: 2 levels won of 3, 9 strokes, 1 failed, 4000 frames; stopped: a stroke never ended".
std::string GameAutoplayer::SummaryLine() const {
    std::string line = "autoplay: " + std::to_string(summary_.levelsWon) + " levels won of " + std::to_string(levels) +
                       ", " + std::to_string(summary_.strokes) + " strokes, " +
                       std::to_string(summary_.failedStrokes) + " failed, ";
    if (hints != Hints::Off) line += std::to_string(summary_.hints) + " hints, ";
    line += std::to_string(summary_.frames) + " frames";
    if (!summary_.stopReason.empty()) line += "; stopped: " + summary_.stopReason;
    return line;
}

// Ends the run for success and failure alike. The summary is filled first, because SummaryLine
// builds its text from it.
void GameAutoplayer::Finish(std::string reason) {
    summary_.frames = eng::Engine::Get().frame() - startFrame_;
    summary_.stopReason = std::move(reason);
    summary_.finished = true;
    std::printf("%s\n", SummaryLine().c_str());
    // Flushed here so the line is out before the quit requested below.
    std::fflush(stdout);
    if (!summary_.stopReason.empty()) eng::Log::Error(SummaryLine());
    // The watch hears of the end only together with the quit request. With quitWhenDone off the
    // app runs on, and summary_.finished is the sign that the run is over.
    if (quitWhenDone) {
        TellFinish(summary_.stopReason.empty());
        eng::Engine::Get().RequestQuit();
    }
}

void GameAutoplayer::Reflect(eng::FieldVisitor& f) {
    f.Field("game", game);
    f.Field("hud", hud);
    f.Field("levels", levels);
    f.Field("quitWhenDone", quitWhenDone);
    f.Field("hints", hints, {"Off", "Ads", "Scripted"});
}

}  // namespace scr
