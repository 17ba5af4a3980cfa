/*
 * Measures the time between ticks, or returns a constant step without reading the clock again.
 */
#include "engine/platform/FrameClock.h"

#include <algorithm>

namespace eng {

FrameClock::FrameClock(float fixedStep, float maxStep, Now now)
    : fixed_(fixedStep), maxStep_(maxStep), now_(std::move(now)) {
    if (!now_)
        now_ = [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        };
    last_ = now_();
}

float FrameClock::Tick() {
    if (fixed_ > 0) return fixed_;
    const double t = now_();
    const double dt = t - last_;
    last_ = t;
    // A 2.5 s stall with maxStep 0.1 returns 0.1; the rest is lost, because last_ already equals
    // t.
    return static_cast<float>(std::clamp(dt, 0.0, static_cast<double>(maxStep_)));
}

}  // namespace eng
