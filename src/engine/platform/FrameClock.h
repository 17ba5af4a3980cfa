// FrameClock: the real time each frame took, for Engine::Step(dt).
//
//     eng::FrameClock clock;               // steady clock, dt clamped to 0.1 s
//     while (...) engine.Step(clock.Tick());
// The clamp keeps a stall (a debugger, a dragged window, a slow disk) from becoming one
// giant step in which tweens jump and strokes skip. A fixed step (headless runs) makes
// every run alike: FrameClock(1.0f / 60).
#pragma once

#include <chrono>
#include <functional>

namespace eng {

class FrameClock {
public:
    using Now = std::function<double()>;  // seconds, monotonic

    explicit FrameClock(float fixedStep = 0, float maxStep = 0.1f, Now now = {});
    // Seconds since the previous Tick (since construction for the first one).
    float Tick();
    float maxStep() const { return maxStep_; }

private:
    float fixed_;
    float maxStep_;
    Now now_;
    double last_;
};

}  // namespace eng
