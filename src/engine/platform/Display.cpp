/*
 * Puts a window and its event pump under one owner and connects the pump to Input. Without a
 * window, gameSize() uses the stored size, Present() does nothing and Install() sets no source.
 */
#include "engine/platform/Display.h"

#include "engine/platform/Input.h"

namespace eng {

std::unique_ptr<Display> Display::Windowed(const WindowOptions& options, std::string* error) {
    auto w = Window::Open(options, error);
    if (!w) return nullptr;
    std::unique_ptr<Display> d(new Display());
    d->window_ = std::move(w);
    d->pump_.SetArea(d->window_->area());
    // The raw pointer stays valid for the callback because this Display owns both the window and
    // the pump.
    Window* win = d->window_.get();
    d->pump_.onResize = [win] { return win->Refit(); };
    return d;
}

std::unique_ptr<Display> Display::Headless(Vec2i size) {
    std::unique_ptr<Display> d(new Display());
    d->headlessSize_ = {std::max(1, size.x), std::max(1, size.y)};
    d->pump_.SetArea(GameArea::Fit(d->headlessSize_.x, d->headlessSize_.y, d->headlessSize_.x, d->headlessSize_.y));
    return d;
}

Display::~Display() {
    // The source captures this, so it must be gone before the pump is.
    if (installed_) Input::SetSource(nullptr);
}

Vec2i Display::gameSize() const { return window_ ? window_->gameSize() : headlessSize_; }

void Display::Install() {
    Input::Install();
    installed_ = true;
    if (window_) Input::SetSource([this] { pump_.Poll(); });
}

void Display::Present(const FrameView& frame) {
    if (window_) window_->Present(frame);
}

}  // namespace eng
