/*
 * Each Wait works out how much of the period is left since the previous Wait returned, sleeps that
 * remainder through a replaceable clock and sleep function, and starts measuring afresh.
 */
#include "engine/platform/FramePacer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/platform/Input.h"

namespace eng {
namespace {

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SleepOrInput(double seconds, bool wakeOnInput) {
    if (seconds <= 0) return;
    if (wakeOnInput && SDL_WasInit(SDL_INIT_EVENTS)) {
        // Blocks on the display connection, so a restore or a click is seen at once.
        SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(seconds * 1000)));
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

FramePacer::FramePacer(double refreshHz, Now now, Sleep sleep, Active active)
    : hz_(refreshHz > 0 ? std::clamp(refreshHz, 30.0, 360.0) : kDefaultHz),
      now_(now ? std::move(now) : Now(SteadySeconds)),
      sleep_(sleep ? std::move(sleep) : Sleep(SleepOrInput)),
      active_(active ? std::move(active) : Active(&Input::activeThisFrame)),
      last_(now_()) {}

void FramePacer::Wait(bool background) {
    if (active_()) awakeUntil_ = now_() + kAwakeAfterInput;
    const double p = period(background && now_() >= awakeUntil_);
    const double left = last_ + p - now_();
    // At 60 Hz the period is 16.7 ms, so a remainder of 1.6 ms is skipped while one of 5 ms is
    // slept.
    if (left > p * Slack()) sleep_(left, background);
    // Read again after the sleep, so an overrun is not carried into the next frame.
    last_ = now_();
}

}  // namespace eng
