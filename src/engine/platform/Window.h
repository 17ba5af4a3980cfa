// Window: the game's SDL window and its presenter.
//
//     std::string err;
//     auto win = eng::Window::Open({}, &err);       // portrait 540 x 960 points, resizable
//     if (!win) { eng::Log::Error(err); ... }
//     pump.onResize = [&] { return win->Refit(); };
//     win->Present(frame);                           // letterboxed into the window
// The frame should be gameSize() pixels (the picture area; larger on HiDPI screens);
// another size is scaled to fit. The presenter asks SDL for an accelerated renderer and
// falls back to the software one (and to flags 0, which the dummy driver wants).
// Presenting never blocks on vertical sync with the software renderer.
// A window nobody can see is refused before it is opened: CanShow() tells whether the
// video driver SDL found shows anything (SDL quietly falls back to its offscreen driver
// when there is no display, or the X server refuses the connection).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/platform/Frame.h"
#include "engine/platform/GameArea.h"

namespace eng {

struct WindowOptions {
    int width = 540;  // points
    int height = 960;
    std::string title = "Scrubla";
    bool vsync = true;
};

class Window {
public:
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
    // Starts SDL video if needed; false with the reason (one line, naming the display
    // variables or the driver) when no visible window can be opened.
    static bool CanShow(std::string* why);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Fits the picture to the window's current size again and returns the new area.
    GameArea Refit();
    const GameArea& area() const { return area_; }
    Vec2i gameSize() const { return {area_.w, area_.h}; }
    bool accelerated() const { return accelerated_; }
    // The renderer accepted vertical sync (it may still not block, as under Xvfb).
    bool vsync() const { return vsync_; }
    // The display's refresh rate in Hz, 0 when unknown.
    int refreshRate() const;
    const std::string& rendererName() const { return rendererName_; }

    // Shows the frame (bars in black). An invalid frame shows black.
    void Present(const FrameView& frame);

    SDL_Window* sdlWindow() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texW_ = 0, texH_ = 0;
    bool accelerated_ = false;
    bool vsync_ = false;
    std::string rendererName_;
    GameArea area_;
};

}  // namespace eng
