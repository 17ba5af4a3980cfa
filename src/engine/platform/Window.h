// Window: the game's SDL window and its presenter.
//
//     std::string err;
//     auto win = eng::Window::Open({}, &err);       // portrait 540 x 960 points, resizable
//     if (!win) { eng::Log::Error(err); ... }
//     pump.onResize = [&] { return win->Refit(); };
//     win->Present(frame);                           // letterboxed into the window
// The frame should be gameSize() pixels (the picture area; larger on HiDPI screens);
// another size is scaled to fit. Frames are drawn on the CPU, so the presenter uses a
// GPU renderer only where there is a real GPU: with no GPU device, or when the GL driver
// turns out to rasterise in software (llvmpipe and the like), frames are copied straight
// into the window's surface. SCRUBLA_PRESENT=gpu|surface|auto forces either way. The
// GPU path falls back to SDL's software renderer (and to flags 0, which the dummy driver
// wants). Only a GPU renderer may wait for vertical sync; the main loop paces the rest.
// Trap: a GL driver once loaded stays mapped (llvmpipe: about 60 MB) even after its
// renderer and window are gone, so the device check comes before any GL is tried.
// A window nobody can see is refused before it is opened: CanShow() tells whether the
// video driver SDL found shows anything (SDL quietly falls back to its offscreen driver
// when there is no display, or the X server refuses the connection).
// The window opens at the asked size or, on a screen too small for it, at the largest
// size of the same shape that fits the screen's usable area (FitWindowSize).
#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>

#include "engine/platform/Frame.h"
#include "engine/platform/GameArea.h"

namespace eng {

// How frames reach the screen: SCRUBLA_PRESENT's value ("auto" when unset or unknown;
// an unknown one sets `problem`).
enum class PresentChoice { Auto, Gpu, Surface };
PresentChoice ParsePresentChoice(const char* value, std::string* problem);
// Whether a GL_RENDERER string names a driver that draws on the CPU.
bool IsSoftwareGl(const std::string& glRenderer);

struct WindowOptions {
    int width = 540;  // points
    int height = 960;
    std::string title;  // the app names its window
    bool vsync = true;
};

// The window size in points for `want` on a screen whose usable area is `usable` (0 or
// less: unknown, keep `want`): the same shape, shrunk to leave room for the title bar and
// the screen's edges, never below the window's minimum.
Vec2i FitWindowSize(Vec2i want, Vec2i usable);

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
    // Frames go into the window's own surface, without a renderer.
    bool presentsToSurface() const { return surface_; }
    // The renderer accepted vertical sync (it may still not block, as under Xvfb).
    bool vsync() const { return vsync_; }
    // The display's refresh rate in Hz, 0 when unknown.
    int refreshRate() const;
    const std::string& rendererName() const { return rendererName_; }

    // Shows the frame (bars in black). An invalid frame shows black. A numbered frame
    // already shown is not presented again unless the window was exposed, resized or
    // restored since, when what it shows may be gone. A skipped present returns at once:
    // the main loop's FramePacer keeps the pace.
    void Present(const FrameView& frame);
    // Presents of the last Present calls that reached the screen, for tests.
    long presentCount() const { return presents_; }
    // Texels sent to the frame texture so far (a frame that names the one shown as its base
    // sends only its changed rectangle), for tests.
    long long uploadedTexels() const { return uploaded_; }

    SDL_Window* sdlWindow() const { return window_; }

private:
    Window() = default;
    void PresentToSurface(const FrameView& frame, uint64_t held);
    static bool ChangedSince(const FrameView& frame, uint64_t held);
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texW_ = 0, texH_ = 0;
    bool accelerated_ = false;
    bool vsync_ = false;
    bool surface_ = false;
    bool surfaceLost_ = false;
    SDL_Surface* lastSurface_ = nullptr;  // compared only, never used: a new one is a resize
    std::string rendererName_;
    GameArea area_;
    uint64_t shownNumber_ = 0;
    int shownW_ = 0, shownH_ = 0;
    std::atomic<bool> stale_{true};  // set from SDL's event watch, which may run on any thread
    long presents_ = 0;
    long long uploaded_ = 0;
    static int Watch(void* self, SDL_Event* e);
};

}  // namespace eng
