// FramePacer: keeps a window's main loop from burning a core. After each presented
// frame it waits out the rest of the display's frame time; in the background
// (minimised or unfocused) it drops to a few frames a second and wakes early for input.
// Input also wakes it to the full rate at once, for as long as the player is at it (a
// pointer held, events coming) and kAwakeAfterInput seconds more, so that what a press
// starts (a gate, a fade, a shake) runs in real time in a window left unfocused.
//
//     eng::FramePacer pacer(window->refreshRate());  // 0: unknown, 60 is used
//     while (...) { engine.Step(dt); display->Present(frame); pacer.Wait(engine.paused()); }
// Presents that block on vertical sync already take a whole frame time: the pacer then
// sleeps nothing. A frame that ends a little early is left alone too (within Slack()),
// so the pacer never makes a synced present miss its vblank. Frames the renderer does not
// present at all (nothing changed) are held to the frame rate by the pacer alone.
// Headless runs do not pace: they go as fast as the machine allows.
#pragma once

#include <functional>

namespace eng {

class FramePacer {
public:
    static constexpr double kDefaultHz = 60;
    static constexpr double kBackgroundHz = 5;
    static constexpr double kAwakeAfterInput = 3;  // seconds

    using Now = std::function<double()>;  // seconds, monotonic
    // Sleeps up to `seconds`; may return early for input when `wakeOnInput`.
    using Sleep = std::function<void(double seconds, bool wakeOnInput)>;
    // Whether the player is at it this frame (default: Input::activeThisFrame).
    using Active = std::function<bool()>;

    explicit FramePacer(double refreshHz = 0, Now now = {}, Sleep sleep = {}, Active active = {});

    void Wait(bool background);
    double period(bool background) const { return background ? 1.0 / kBackgroundHz : 1.0 / hz_; }
    double hz() const { return hz_; }
    // The part of a frame time by which a frame may end early without a wait.
    static constexpr double Slack() { return 0.1; }

private:
    double hz_;
    Now now_;
    Sleep sleep_;
    Active active_;
    double last_;
    double awakeUntil_ = -1;
};

}  // namespace eng
