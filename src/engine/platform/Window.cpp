/*
 * Opens the game window, decides how frames reach it, and shows them. Open settles on either an
 * SDL renderer or the window's own surface, and Refit and Present branch on that choice from then
 * on. Present remembers the number and size of the last frame, so it can skip a repeat or send
 * only the changed rectangle. The event watch and Refit raise a stale flag that cancels the skip
 * when the screen may have lost its picture.
 */
#include "engine/platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/SurfaceBlit.h"

namespace eng {

namespace {
// Used both as the floor in FitWindowSize and as the minimum given to SDL, so the two agree.
constexpr int kMinW = 180, kMinH = 320;

// A device node a GPU driver would draw through; without one, GL can only run in software.
bool HasGpuDevice() {
#if defined(__linux__)
    // With an error code, exists() reports a node it cannot examine as absent instead of throwing.
    std::error_code ec;
    for (const char* node : {"/dev/dri", "/dev/nvidia0"})
        if (std::filesystem::exists(node, ec)) return true;
    return false;
#else
    return true;
#endif
}

// The GL_RENDERER string of an SDL OpenGL renderer's context, "" for other renderers.
std::string GlRendererOf(const SDL_RendererInfo& info) {
    // Six characters are compared so that "opengles2" matches as well as "opengl". The query needs
    // a current GL context, which is why Open asks right after creating the renderer.
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = get ? get(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}
}  // namespace

PresentChoice ParsePresentChoice(const char* value, std::string* problem) {
    if (!value || !*value || std::strcmp(value, "auto") == 0) return PresentChoice::Auto;
    if (std::strcmp(value, "gpu") == 0) return PresentChoice::Gpu;
    if (std::strcmp(value, "surface") == 0) return PresentChoice::Surface;
    if (problem) *problem = std::string("SCRUBLA_PRESENT: expected auto, gpu or surface, got \"") + value + "\"";
    return PresentChoice::Auto;
}

bool IsSoftwareGl(const std::string& glRenderer) {
    // Searched as substrings because drivers add details such as versions around the name. The
    // match is case-sensitive.
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (glRenderer.find(soft) != std::string::npos) return true;
    return false;
}

Vec2i FitWindowSize(Vec2i want, Vec2i usable) {
    if (want.x <= 0 || want.y <= 0 || usable.x <= 0 || usable.y <= 0) return want;
    // Title bar and a margin: about a tenth of the height, a twentieth of the width.
    const float roomW = float(usable.x) * 0.95f, roomH = float(usable.y) * 0.9f;
    // One factor for both sides keeps the shape. For 540x960 on a usable 1366x728, the height has
    // room for 655.2, so k is 0.6825 and the window becomes 368x655.
    const float k = std::min({1.0f, roomW / float(want.x), roomH / float(want.y)});
    if (k >= 1.0f) return want;
    Vec2i fit(int(std::floor(float(want.x) * k)), int(std::floor(float(want.y) * k)));
    // If either side falls below the minimum, both are replaced, which gives up the asked shape.
    if (fit.x < kMinW || fit.y < kMinH) fit = {kMinW, kMinH};
    return fit;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
    // The SDL error is read before the half-built Window is destroyed on return, so cleanup cannot
    // replace the message.
    auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start video");
    std::unique_ptr<Window> w(new Window());
    SDL_Rect usable{0, 0, 0, 0};
    // Unknown bounds become zero, which makes FitWindowSize keep the asked size.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    const Vec2i size = FitWindowSize({o.width, o.height}, {usable.w, usable.h});
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) return fail("cannot open a window");
    SDL_SetWindowMinimumSize(w->window_, kMinW, kMinH);

    std::string problem;
    const PresentChoice choice = ParsePresentChoice(std::getenv("SCRUBLA_PRESENT"), &problem);
    if (!problem.empty()) Log::Error(problem, "; choosing by the machine");
    const Uint32 vsync = o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (choice == PresentChoice::Gpu || (choice == PresentChoice::Auto && HasGpuDevice()))
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    SDL_RendererInfo info{};
    // Only the automatic choice is second-guessed; a forced "gpu" keeps whatever renderer it got.
    if (w->renderer_ && SDL_GetRendererInfo(w->renderer_, &info) == 0 && choice == PresentChoice::Auto) {
        // GL that rasterises on the CPU only adds its own copy and tens of MB of code.
        const std::string gl = GlRendererOf(info);
        if ((info.flags & SDL_RENDERER_ACCELERATED) == 0 || IsSoftwareGl(gl)) {
            Log::Info("window: ", gl.empty() ? std::string(info.name ? info.name : "the renderer") : gl,
                      " draws on the CPU; presenting through the window surface");
            // The renderer has to go before the surface is requested, since SDL does not allow
            // both on one window. Clearing the pointer also leads into the surface branch below.
            SDL_DestroyRenderer(w->renderer_);
            w->renderer_ = nullptr;
        }
    }
    // Reached when the surface was forced, no GPU device was found, the renderer was rejected
    // above, or it could not be created. The hint must be set before the surface is first
    // requested.
    if (!w->renderer_) {
        // Without this SDL would back the window surface with a GL texture of its own.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        w->surface_ = SDL_GetWindowSurface(w->window_) != nullptr;
    }
    if (w->surface_) {
        w->rendererName_ = "window surface";
    } else {
        // Last resorts when there is no surface either: the software renderer, then whatever SDL
        // offers without flags. The flags actually granted are read back, since they may differ
        // from those asked for.
        if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
        if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
        if (!w->renderer_) return fail("cannot create a renderer");
        if (SDL_GetRendererInfo(w->renderer_, &info) == 0) {
            w->accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
            w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
            w->rendererName_ = info.name ? info.name : "";
        }
    }
    // Applies to textures created later, so it must precede the first Present. The surface path
    // ignores it and scales to nearest.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // SDL keeps this raw pointer until the destructor removes the watch. No failure return
    // follows, and the object stays at one address behind its unique_ptr.
    SDL_AddEventWatch(&Window::Watch, w.get());
    // Needs the surface or renderer decision already made, because that selects how the pixel size
    // is asked for.
    w->Refit();
    Log::Info("window ", size.x, "x", size.y, " points, ", w->area_.drawableW, "x", w->area_.drawableH, " pixels on ",
              SDL_GetCurrentVideoDriver(), ", renderer ", w->rendererName_,
              w->accelerated_ ? " (accelerated" : " (software", w->vsync_ ? ", vsync)" : ")");
    return w;
}

bool Window::CanShow(std::string* why) {
    auto no = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    // A variable set to nothing counts as unset.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v ? v : nullptr;
    };
    const char* x = set("DISPLAY");
    const char* wl = set("WAYLAND_DISPLAY");
    const char* forced = set("SDL_VIDEODRIVER");
    // Asked first: probing for a compositor that is not there prints its own complaints.
    if (!x && !wl && !forced) return no("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)");
    std::string names;
    if (x) names = std::string("DISPLAY=") + x;
    if (wl) names += (names.empty() ? "" : ", ") + std::string("WAYLAND_DISPLAY=") + wl;
    const std::string refused =
        "cannot open a window: the display (" + names + ") refused the connection or is not running";
    // Only the kind of display that is named is tried, for the same reason.
    if (!forced && !(x && wl)) SDL_SetHint(SDL_HINT_VIDEODRIVER, x ? "x11" : "wayland");
    // Video is left running on success, so a later Open finds it initialised and keeps the driver
    // checked here.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return no(forced ? "cannot open a window with SDL_VIDEODRIVER=" + std::string(forced) + " (" + SDL_GetError() +
                               (names.empty() ? "" : ", " + names) + ")"
                         : refused);
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // These drivers can start without showing a window, so successful initialisation alone proves
    // nothing.
    if (driver != "offscreen" && driver != "dummy" && driver != "evdev") return true;
    // Having asked for such a driver by name gets its own message; otherwise SDL fell back to it,
    // which is reported as a refused display.
    if (forced && driver == forced) return no("cannot open a window: SDL_VIDEODRIVER=" + driver + " shows nothing");
    return no(refused);
}

int Window::refreshRate() const {
    SDL_DisplayMode mode{};
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return 0;
    return mode.refresh_rate;
}

// Runs as events are added to SDL's queue, perhaps on another thread, so it touches nothing but
// the atomic flag. SDL ignores the return value of a watch.
int Window::Watch(void* self, SDL_Event* e) {
    auto* w = static_cast<Window*>(self);
    if (e->type == SDL_WINDOWEVENT && w->window_ && e->window.windowID == SDL_GetWindowID(w->window_)) {
        switch (e->window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED: w->stale_ = true; break;
            default: break;
        }
    } else if (e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET) {
        w->stale_ = true;
    }
    return 0;
}

// The watch goes first so that no event reaches a dying object. The texture goes before its
// renderer, which would otherwise free it, and the window last; its surface belongs to SDL and is
// not freed here.
Window::~Window() {
    SDL_DelEventWatch(&Window::Watch, this);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

GameArea Window::Refit() {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // The drawable in pixels (bigger than points on HiDPI).
    if (surface_)
        SDL_GetWindowSizeInPixels(window_, &dw, &dh);
    else if (SDL_GetRendererOutputSize(renderer_, &dw, &dh) != 0)
        dw = dh = 0;
    // Without a usable pixel size, one pixel per point is assumed.
    if (dw <= 0 || dh <= 0) {
        dw = ww;
        dh = wh;
    }
    area_ = GameArea::Fit(ww, wh, dw, dh);
    // The picture may have moved, so the next Present must redraw even an unchanged frame; on a
    // surface this also forces a full copy with new bars.
    stale_ = true;
    return area_;
}

// Skips a repeated frame, works out which earlier frame the target still holds, then takes the
// surface or the renderer path. Frame number 0 means unnumbered: such a frame is not skipped and
// cannot serve as a base for a partial update.
void Window::Present(const FrameView& f) {
    // Nothing new to show: the screen keeps the last picture.
    // The main loop's pacer holds such frames to the frame rate.
    if (f.valid() && f.number != 0 && f.number == shownNumber_ && f.width == shownW_ && f.height == shownH_ && !stale_)
        return;
    // Cleared before drawing, so an expose that arrives meanwhile sets it again and the next call
    // redraws.
    const bool exposed = stale_.exchange(false);
    // The surface loses its picture when the window is exposed or resized; a texture keeps it.
    const bool holds = surface_ ? !exposed && shownW_ == f.width && shownH_ == f.height
                                : texture_ && texW_ == f.width && texH_ == f.height;
    // Must be read before shownNumber_ is overwritten just below. Zero means no usable base and
    // leads to a full copy.
    const uint64_t held = holds ? shownNumber_ : 0;
    shownNumber_ = f.valid() ? f.number : 0;
    shownW_ = f.width;
    shownH_ = f.height;
    ++presents_;
    if (surface_) {
        PresentToSurface(f, held);
        return;
    }
    // The back buffer is undefined after a present, so each one starts from black. This also draws
    // the bars, and is the whole picture for an invalid frame.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (f.valid()) {
        // After a size change the held number is already 0, so the new, empty texture gets the
        // whole frame.
        if (!texture_ || texW_ != f.width || texH_ != f.height) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
            texW_ = f.width;
            texH_ = f.height;
            if (!texture_) Log::Error("window: cannot create the frame texture: ", SDL_GetError());
        }
        if (texture_) {
            // The texture holds the frame this one was changed from: send only the change.
            const bool part = ChangedSince(f, held);
            // The source pointer moves to the first changed texel while the pitch stays a full
            // frame row. For width 540 and a change at (8, 100), the offset is (100 * 540 + 8) * 4
            // = 216032 bytes.
            const SDL_Rect rect{f.changedX, f.changedY, f.changedW, f.changedH};
            SDL_UpdateTexture(texture_, part ? &rect : nullptr,
                              part ? f.rgba + (size_t(f.changedY) * size_t(f.width) + size_t(f.changedX)) * 4 : f.rgba,
                              f.width * 4);
            uploaded_ += part ? (long long)f.changedW * f.changedH : (long long)f.width * f.height;
            const SDL_Rect dst{area_.x, area_.y, area_.w, area_.h};
            // The texture keeps the frame's memory row order, so changed rectangles need no
            // conversion; a bottom-up frame is flipped only here.
            SDL_RenderCopyEx(renderer_, texture_, nullptr, &dst, 0, nullptr,
                             f.bottomUp ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        }
    }
    SDL_RenderPresent(renderer_);
}

// Whether `f` names the frame `held` (the one on screen) as its base, with a change inside it.
bool Window::ChangedSince(const FrameView& f, uint64_t held) {
    // The bounds matter as much as the number: a rectangle reaching outside the frame would make
    // the copy read beyond its pixels, so it falls back to a full one.
    return f.valid() && held != 0 && f.changedFrom == held && f.changedW > 0 && f.changedH > 0 && f.changedX >= 0 &&
           f.changedY >= 0 && f.changedX + f.changedW <= f.width && f.changedY + f.changedH <= f.height;
}

void Window::PresentToSurface(const FrameView& f, uint64_t held) {
    // Asked for on each present because a resize invalidates the previous surface.
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) {
        // Logged once per loss. Resetting the shown number keeps Present from skipping this frame
        // when it is offered again.
        if (!surfaceLost_) Log::Error("window: the window surface is gone: ", SDL_GetError());
        surfaceLost_ = true;
        shownNumber_ = 0;
        return;
    }
    // Compared before lastSurface_ and surfaceLost_ are updated. A different surface, or one
    // regained after a loss, does not hold the earlier picture.
    const bool sameSurface = s == lastSurface_ && !surfaceLost_;
    surfaceLost_ = false;
    lastSurface_ = s;
    const SDL_Rect dst{area_.x, area_.y, area_.w, area_.h};
    if (sameSurface && ChangedSince(f, held)) {
        // The surface still shows the frame this one was changed from: copy only the change.
        const SDL_Rect wrote = BlitFrameRect(f, s, dst, {f.changedX, f.changedY, f.changedW, f.changedH});
        uploaded_ += (long long)f.changedW * f.changedH;
        // Empty when a small change falls between sampled pixels or off the surface; the window
        // then needs no update.
        if (wrote.w > 0 && wrote.h > 0) SDL_UpdateWindowSurfaceRects(window_, &wrote, 1);
        return;
    }
    if (f.valid()) {
        uploaded_ += (long long)f.width * f.height;
        // A full redraw paints the bars too, since a new or exposed surface may hold anything
        // there.
        FillBars(s, dst);
        BlitFrame(f, s, dst);
    } else {
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    }
    SDL_UpdateWindowSurface(window_);
}

}  // namespace eng
