/*
 * Plays levels back to back through queued presses and strokes and keeps the tally. Start settles
 * the level count and hint mode, finds the controllers and launches Play, which loops over levels,
 * stages and attempts and awaits the smaller coroutines for hints, ad cards and the rating dialog.
 * Those report trouble through Fail and simply return, so Play tests stopped() after awaiting a
 * step that can fail and passes failure() to Finish. The controllers are tested again after waits,
 * because the scene can go while a coroutine sleeps. The counters gather in summary_, which Finish
 * completes and prints.
 */
#include "autoplay/GameAutoplayer.h"

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "player/UserData.h"
#include "shared/GameContext.h"

namespace scr {
namespace {

// A button a finger can press now: interactable, and no group above it lets the pointer
// through (dialogs do while they fade in).
bool Reachable(const eng::Button& button) {
    // The walk starts at the button's own object and goes up to the root, so a single group with
    // blocksRaycasts off on that path is enough for false.
    if (!button.IsInteractable()) return false;
    for (const eng::Transform* t = &button.gameObject()->transform(); t; t = t->parent())
        for (const eng::CanvasGroup* g : t->gameObject()->GetComponents<eng::CanvasGroup>())
            if (!g->blocksRaycasts) return false;
    return true;
}

// A null component gives a null rect, so callers can hand an optional button straight on to Tap.
eng::Ref<eng::RectTransform> RectOf(const eng::Component* c) {
    return c ? c->gameObject()->GetComponent<eng::RectTransform>() : nullptr;
}

}  // namespace

// Goes into messages only, so the 0 for a player without a record steers nothing.
int GameAutoplayer::PlayerLevel() const {
    const UserData* u = UserData::current();
    return u ? u->level : 0;
}

void GameAutoplayer::Start() {
    // A count already on the component wins over the request: 3 stays 3, and 0 takes the requested
    // number. If that is 0 too, Start returns before ClaimRun, so an idle component claims
    // nothing.
    if (levels == 0) levels = GameContext::Of(*this).Get<AutoplayRequest>().levels;
    if (levels <= 0) return;
    // The environment is read only while the field is Off, so a mode set on the component wins. An
    // empty variable counts as unset, and an unknown word is logged while the run goes on without
    // hints.
    if (hints == Hints::Off) {
        const char* env = std::getenv("SCRUBLA_AUTOPLAY_HINTS");
        const std::string h = env ? env : "";
        if (h == "ads") hints = Hints::Ads;
        if (h == "scripted") hints = Hints::Scripted;
        if (!h.empty() && hints == Hints::Off)
            eng::Log::Error("SCRUBLA_AUTOPLAY_HINTS must be \"ads\" or \"scripted\", got \"", h, "\"; no hints taken");
    }
    // The claim precedes the checks below because their Finish already closes a run.
    ClaimRun();
    if (!game) game = GameController::Current();
    if (!hud) hud = CanvasController::current();
    if (!game || !hud || !game->erasingController) {
        Finish("the scene has no game controller, HUD or erasing controller");
        return;
    }
    if (hints == Hints::Scripted)
        game->rewardedAdOverride = [](std::function<void()> succeeded, std::function<void()>) {
            // The callback may be empty, and calling an empty std::function throws.
            if (succeeded) succeeded();
        };
    eng::EventSystem::Get().Install();
    startFrame_ = eng::Engine::Get().frame();
    StartCoroutine(Play());
}

// Ends in one of three ways: the hint is active and hints goes up, the warning was closed and
// hintsRefused goes up, or Fail was called. A refusal is no failure, so Play goes on to draw the
// stage.
eng::Routine GameAutoplayer::TakeHint() {
    co_await WaitUntil(
        [this] {
            return hud && hud->canPressHintNow() && hud->buttonHint &&
                   hud->buttonHint->gameObject()->activeInHierarchy();
        },
        kStuckFrames, "the hint button never became ready");
    // The wait also returns when it times out, perhaps with hud gone, so this test must come
    // before hud is dereferenced.
    if (stopped()) co_return;
    co_await Tap(RectOf(hud->buttonHint.get()));
    // An ad card plays in real time, seconds of it, however fast the frames go.
    const double asked = eng::Time::realtimeSinceStartup;
    for (int frame = 0;; ++frame) {
        if (!game || !hud) co_return Fail("the game went while a hint was asked for");
        const AdCard card = AdCardOnScreen();
        // Both parts are needed: the hint can be active while the card is still up, and a stroke
        // drawn then would meet the card.
        if (game->hintActive() && !card.showing) break;
        eng::Ref<WarningController> warning = hud->warningController;
        if (!card.showing && warning && warning->IsOpen()) {
            ++summary_.hintsRefused;
            eng::Log::Info("autoplay: no rewarded ad for the hint; playing on without one");
            co_await CloseWarning(warning);
            co_return;
        }
        if (card.showing) {
            Progress();  // watching the ad is the step forward here
            // Closing a rewarded video before its bar is full forfeits the reward.
            const bool watched = !card.rewarded || card.progress >= 1;
            // Presses fall on passes 0, 30, 60 and so on, so a bar that fills at pass 31 is acted
            // on at pass 60.
            if (watched && card.closeAvailable && frame % kRetapFrames == 0) co_await Tap(card.close);
        }
        // The limit is in real time because frames may run fast: at 600 frames a second, 1200
        // frames would last only 2 seconds.
        if (eng::Time::realtimeSinceStartup - asked > kAdSeconds)
            co_return Fail("the hint was never granted nor refused");
        co_await eng::NextFrame{};
    }
    ++summary_.hints;
    // Looks at one pulse before it plays, as a player would (and a screenshot can).
    co_await eng::WaitForSeconds{game->hintController ? game->hintController->duration : kHintPulseSeconds};
}

// The panel takes presses once it has faded in; a tap before that is lost, so tap again.
eng::Routine GameAutoplayer::CloseWarning(eng::Ref<WarningController> warning) {
    // Presses the first button found under the warning. With no button there, the loop presses
    // nothing and runs until the warning closes or the pass limit is reached.
    eng::Ref<eng::RectTransform> button;
    if (warning) {
        const auto buttons = warning->gameObject()->GetComponentsInChildren<eng::Button>();
        if (!buttons.empty()) button = RectOf(buttons.front());
    }
    for (int frame = 0; warning && warning->IsOpen(); ++frame) {
        // A warning without a canvas group has no fade to wait for and counts as ready.
        const bool ready = !warning->canvasGroup || warning->canvasGroup->blocksRaycasts;
        if (ready && button && frame % kRetapFrames == 0) co_await Tap(button);
        if (frame > kStuckFrames) co_return Fail("the warning never closed");
        co_await eng::NextFrame{};
    }
}

// Returns with the tally unchanged when no card shows. Otherwise it leaves the loop only once the
// card is gone or the limit is passed, and a rewarded card must also have progress of at least 1
// before it is pressed.
eng::Routine GameAutoplayer::CloseAdCard() {
    if (!AdCardOnScreen().showing) co_return;
    eng::Log::Info("autoplay: waiting to close the ad card");
    for (int waited = 0;; ++waited) {
        // Read afresh each frame: the overlay may go with a scene reset.
        const AdCard card = AdCardOnScreen();
        if (!card.showing) break;
        if (waited > kStuckFrames) co_return Fail("an ad card never closed");
        if (card.close && card.closeAvailable && (!card.rewarded || card.progress >= 1))
            co_await Tap(card.close);
        else
            co_await eng::NextFrame{};
    }
    ++summary_.adsClosed;
    Progress();
}

// The result comes back through a reference, which must outlive the coroutine; the local in Play
// does, since Play awaits the call.
eng::Routine GameAutoplayer::AnswerRating(bool& answered) {
    answered = false;
    eng::Ref<eng::GameObject> rating = hud && hud->ratingController ? hud->ratingController->gameObject() : nullptr;
    if (!rating || !rating->activeInHierarchy()) co_return;
    eng::Button* answer = nullptr;
    for (eng::Button* b : rating->GetComponentsInChildren<eng::Button>()) {
        const std::string& n = b->gameObject()->name();
        // The loop does not stop at a match, so the last one wins: with Later before Close, Close
        // is pressed.
        if (n == "Later" || n == "No" || n == "Close") answer = b;
    }
    // A dialog still fading in leaves answered false, and Play asks again on a later frame.
    if (!answer || !Reachable(*answer)) co_return;
    eng::Log::Info("autoplay: answering the rating dialog with \"", answer->gameObject()->name(), "\"");
    answered = true;
    co_await Tap(RectOf(answer));
    for (int f = 0; f < kStuckFrames && rating && rating->activeInHierarchy(); ++f) co_await eng::NextFrame{};
}

// One bot serves the whole run. A level has as many stages as StageCount says, and a stage gets up
// to kTriesPerStage strokes; any failure leaves through Finish, so the run is closed once.
eng::Routine GameAutoplayer::Play() {
    eng::Ref<EraseAutoplayer> bot = gameObject()->AddComponent<EraseAutoplayer>();
    bot->controller = game->erasingController;
    for (int played = 0; played < levels; ++played) {
        // The level is in place and no ad card covers it.
        for (;;) {
            // Wakes for a card as well as for a ready level, since a card may cover the level.
            // After closing one, the loop waits again, because another card or a load may follow.
            co_await WaitUntil([] { return AdCardOnScreen().showing || LevelReady(); }, kStuckFrames,
                               "level " + std::to_string(PlayerLevel()) + " never loaded");
            if (stopped()) co_return Finish(failure());
            if (!AdCardOnScreen().showing) break;
            co_await CloseAdCard();
            if (stopped()) co_return Finish(failure());
        }
        if (!game || !bot) co_return Finish("the game went while it was played");
        const int stages = game->level()->StageCount();
        for (int stage = 0; stage < stages; ++stage) {
            bool solved = false;
            // A hint that is still active from before is used as it is, without a new request.
            if (hints != Hints::Off && !game->hintActive()) {
                co_await TakeHint();
                if (stopped()) co_return Finish(failure());
            }
            for (int attempt = 0; attempt < kTriesPerStage && !solved; ++attempt) {
                bool done = false;
                EraseAutoplayer::Result result;
                // The callback writes into locals of this attempt, which stay alive while the
                // coroutine waits for done below.
                if (!bot->Play([&](const EraseAutoplayer::Result& r) {
                        result = r;
                        done = true;
                    })) {
                    co_return Finish("stage " + std::to_string(stage + 1) + " of level " +
                                     std::to_string(PlayerLevel()) + " cannot be planned: " + result.reason);
                }
                // Moving points are watched for up to two loops before the stroke starts.
                co_await WaitUntil([&done] { return done; }, kStuckFrames + 2 * EraseAutoplayer::kMaxWatchFrames,
                                   "a stroke never ended");
                if (stopped()) co_return Finish(failure());
                ++summary_.strokes;
                Progress();
                // The controller starts the next stage inside the stroke's judgement, so the
                // stage index tells a solved stage, not the controller's completed flag.
                solved = game && game->stageIndex() > stage;
                // Stage 0 counts as solved once the index reads 1; if it still reads 0, the stroke
                // goes down as failed and the next attempt starts.
                if (!solved) ++summary_.failedStrokes;
                co_await eng::NextFrame{};
            }
            if (!solved)
                co_return Finish("stage " + std::to_string(stage + 1) + " of level " + std::to_string(PlayerLevel()) +
                                 " failed " + std::to_string(kTriesPerStage) + " strokes");
        }
        // Counted before the wait for the next button, so a run that sticks there still reports
        // this level as won.
        ++summary_.levelsWon;
        Progress();
        // The next button takes presses 0.95 s after the win; the last level waits for it
        // too, so a closing screenshot shows the win in full.
        co_await WaitUntil([this] { return hud && hud->canPressNextNow(); }, kStuckFrames,
                           "the next button never became ready");
        if (stopped()) co_return Finish(failure());
        // With levels at 2, the first pass presses next and the second stops here, so no third
        // level is loaded.
        if (played + 1 == levels) break;
        co_await Tap(RectOf(hud->buttonNext.get()));
        // Either the rating dialog opens or the cover comes up.
        for (int waited = 0;
             hud && game && (hud->levelLoadRunning() || game->loading() || !game->state()->levelLoadingFinished);) {
            bool answered = false;
            co_await AnswerRating(answered);
            if (answered) continue;
            if (++waited > kStuckFrames) co_return Finish("the next level never loaded");
            co_await eng::NextFrame{};
        }
    }
    Finish("");
}

// The hint count appears only when hints are on. Refused hints and closed ad cards stay in
// summary() and are not printed.
std::string GameAutoplayer::SummaryLine() const {
    std::string line = "autoplay: " + std::to_string(summary_.levelsWon) + " levels won of " + std::to_string(levels) +
                       ", " + std::to_string(summary_.strokes) + " strokes, " + std::to_string(summary_.failedStrokes) +
                       " failed, ";
    if (hints != Hints::Off) line += std::to_string(summary_.hints) + " hints, ";
    line += std::to_string(summary_.frames) + " frames";
    if (!summary_.stopReason.empty()) line += "; stopped: " + summary_.stopReason;
    return line;
}

// An empty reason means success. The summary must be filled first, since SummaryLine reads frames
// and stopReason from it.
void GameAutoplayer::Finish(std::string reason) {
    summary_.frames = eng::Engine::Get().frame() - startFrame_;
    summary_.stopReason = std::move(reason);
    summary_.finished = true;
    FinishRun(SummaryLine(), summary_.stopReason.empty());
}

void GameAutoplayer::Reflect(eng::FieldVisitor& f) {
    Autoplayer::Reflect(f);
    f.Field("game", game);
    f.Field("hud", hud);
    f.Field("levels", levels);
    // The names stand in the order of the Hints enum, so a new value needs its name at the same
    // position.
    f.Field("hints", hints, {"Off", "Ads", "Scripted"});
}

}  // namespace scr
