/*
 * Translates SDL events into calls on Input, Application and Engine. Poll empties the queue
 * through Handle, which deals with one event and reports whether it was used. Pointer positions
 * pass through area_ to become game pixels, so the area must be set before presses can land
 * correctly. The mouse is pointer -1 and fingers count from 0; mouseDown_ and fingers_ remember
 * which presses were accepted, so that a drag or release is passed on only after its press was.
 */
#include "engine/platform/EventPump.h"

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/system/Application.h"

#include <utility>

namespace eng {
namespace {

// KMOD_SHIFT and KMOD_CTRL each cover the left and the right key.
int Modifiers(Uint16 sdl) { return ((sdl & KMOD_SHIFT) ? kModShift : 0) | ((sdl & KMOD_CTRL) ? kModCtrl : 0); }

// The level editor's keys; null for any other.
const KeyCode* EditorKey(SDL_Keycode sym) {
    // Static because the function hands out a pointer into this table.
    static const std::pair<SDL_Keycode, KeyCode> keys[] = {{SDLK_TAB, KeyCode::Tab}, {SDLK_DELETE, KeyCode::Delete},
                                                           {SDLK_c, KeyCode::C},     {SDLK_p, KeyCode::P},
                                                           {SDLK_s, KeyCode::S},     {SDLK_z, KeyCode::Z}};
    for (const auto& [s, k] : keys)
        if (s == sym) return &k;
    return nullptr;
}

}  // namespace

void EventPump::Poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
}

// Gives -1 for an unknown finger unless `create` is set. That is also the mouse's pointer number,
// so callers have to test for it before queueing anything.
int EventPump::FingerIndex(SDL_FingerID id, bool create) {
    if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The smallest index not in use, so a lone finger is always pointer 0.
    int idx = 0;
    // With fingers on 0 and 1, lifting the first frees 0 and the next finger down gets 0 again,
    // while the other keeps 1. The search ends because only as many indices are taken as there are
    // fingers.
    for (;; ++idx) {
        bool taken = false;
        for (auto& [f, i] : fingers_) taken |= i == idx;
        if (!taken) break;
    }
    fingers_[id] = idx;
    return idx;
}

bool EventPump::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: Engine::Get().RequestQuit(); return true;
        // Application keeps the pause state: paused while unfocused or minimised.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: Application::SetMinimised(true); return true;
        case SDL_APP_DIDENTERFOREGROUND: Application::SetMinimised(false); return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: Application::SetFocused(false); return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED: Application::SetFocused(true); return true;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: Application::SetMinimised(true); return true;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN: Application::SetMinimised(false); return true;
                case SDL_WINDOWEVENT_CLOSE: Engine::Get().RequestQuit(); return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Without a callback the old area stays in use.
                    if (onResize) area_ = onResize();
                    return true;
                default: return false;
            }
        case SDL_KEYUP:
            // Only the modifier state matters on a release (a Shift+click needs it held).
            Input::QueueModifiers(Modifiers(e.key.keysym.mod));
            return false;
        case SDL_KEYDOWN:
            // Queued ahead of the key itself, so a shortcut such as Ctrl+Z has its modifier in
            // place when the key arrives.
            Input::QueueModifiers(Modifiers(e.key.keysym.mod));
            if (!e.key.repeat) {
                if (const KeyCode* k = EditorKey(e.key.keysym.sym)) {
                    Input::QueueKeyDown(*k);
                    return true;
                }
            }
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) {
                Input::QueueKeyDown(KeyCode::Back);
                return true;
            }
            // Held backspace repeats, as in any text field.
            if (e.key.keysym.sym == SDLK_BACKSPACE) {
                Input::QueueKeyDown(KeyCode::Backspace);
                return true;
            }
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)) {
                Input::QueueKeyDown(KeyCode::Return);
                return true;
            }
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_F3 || e.key.keysym.sym == SDLK_F9)) {
                Input::QueueKeyDown(e.key.keysym.sym == SDLK_F3 ? KeyCode::F3 : KeyCode::F9);
                return true;
            }
            return false;
        case SDL_TEXTINPUT: Input::QueueText(e.text.text); return true;
        case SDL_MOUSEMOTION: {
            // SDL can mirror a touch as mouse events under this id; the finger cases below already
            // handle the touch.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            const Vec2 p = area_.ToGame(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            Input::QueueMouseMove(p);
            // The plain mouse position is reported at all times, a drag only while an accepted
            // press is held.
            if (mouseDown_) Input::QueuePointerMove(-1, p);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // SDL reports reversed values for a flipped wheel; multiplying by -1 turns them back.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Input::QueueScroll(Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            const Vec2 p = area_.ToGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                // Refusing a press here leaves mouseDown_ as it was, so the release of a press on
                // the bars is dropped as well.
                if (mouseDown_ || !area_.Contains(p)) return false;
                // A mouse button event carries no modifier state, so SDL is asked for it, before
                // the press is queued.
                Input::QueueModifiers(Modifiers(static_cast<Uint16>(SDL_GetModState())));
                mouseDown_ = true;
                Input::QueuePointerDown(-1, p);
            } else {
                // The position is not tested here: a drag that ends outside the picture must still
                // release its pointer.
                if (!mouseDown_) return false;
                mouseDown_ = false;
                Input::QueuePointerUp(-1, p);
            }
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window, not in pixels as for the
            // mouse.
            const Vec2 p = area_.NormalizedToGame(e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERDOWN) {
                // Looks the finger up without creating it, so a refused press uses up no index.
                if (!area_.Contains(p) || FingerIndex(e.tfinger.fingerId, false) >= 0) return false;
                Input::QueuePointerDown(FingerIndex(e.tfinger.fingerId, true), p);
                return true;
            }
            const int idx = FingerIndex(e.tfinger.fingerId, false);
            // The finger went down outside the picture, so its whole gesture is ignored.
            if (idx < 0) return false;
            if (e.type == SDL_FINGERMOTION) {
                Input::QueuePointerMove(idx, p);
            } else {
                Input::QueuePointerUp(idx, p);
                // Frees the index for the next finger, after the release has been queued under it.
                fingers_.erase(e.tfinger.fingerId);
            }
            return true;
        }
        default: return false;
    }
}

}  // namespace eng
