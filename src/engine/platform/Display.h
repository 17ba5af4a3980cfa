// Display: where frames go and where events come from: a real window, or nothing at
// all (headless: no SDL video, frames only end up in screenshots).
//
//     auto display = headless ? eng::Display::Headless({540, 960})
//                             : eng::Display::Windowed({}, &err);
//     display->Install();          // its event pump feeds the engine's Input phase
//     ... engine.Step(dt);  display->Present(frame);
// The game draws gameSize() pixels. A headless display has no events: the autoplayer
// and tests queue input through Input::Queue* themselves.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/EventPump.h"
#include "engine/platform/Frame.h"
#include "engine/platform/Window.h"

namespace eng {

class Display {
public:
    static std::unique_ptr<Display> Windowed(const WindowOptions& options, std::string* error);
    static std::unique_ptr<Display> Headless(Vec2i size);
    ~Display();

    bool headless() const { return !window_; }
    Vec2i gameSize() const;
    Window* window() const { return window_.get(); }
    EventPump& pump() { return pump_; }

    // Makes the event pump run at the start of each frame's Input phase.
    void Install();
    void Present(const FrameView& frame);

private:
    Display() = default;
    std::unique_ptr<Window> window_;
    Vec2i headlessSize_{540, 960};
    EventPump pump_;
    bool installed_ = false;
};

}  // namespace eng
