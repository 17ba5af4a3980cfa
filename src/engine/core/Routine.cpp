#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

void Routine::promise_type::unhandled_exception() {
    // Game code throws nothing; an escaped exception is a bug worth a loud line.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("routine threw: ", e.what());
    } catch (...) {
        Log::Error("routine threw an unknown exception");
    }
}

void Routine::await_suspend(Handle parent) noexcept {
    parent.promise().inner = h_;
    parent.promise().wait = WaitKind::None;
    h_.promise().continuation = parent;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::NextFrame;
    h.promise().frame = Time::frameCount;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::GameTime;
    h.promise().frame = Time::frameCount;
    h.promise().until = Time::time + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::RealTime;
    h.promise().frame = Time::frameCount;
    h.promise().until = Time::realtimeSinceStartup + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
    h.promise().wait = WaitKind::Until;
    h.promise().frame = Time::frameCount;
    h.promise().pred = std::move(pred);
}

namespace {
// Every wait lasts at least until the next frame, so a zero wait in a loop cannot spin.
bool Ready(Routine::promise_type& p) {
    if (p.wait == WaitKind::None) return true;
    if (Time::frameCount <= p.frame) return false;
    switch (p.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame: return true;
        case WaitKind::GameTime: return Time::time >= p.until;
        case WaitKind::RealTime: return Time::realtimeSinceStartup >= p.until;
        case WaitKind::Until: return p.pred && p.pred();
    }
    return true;
}
}  // namespace

bool ResumeChain(Routine::Handle top) {
    for (;;) {
        Routine::Handle leaf = top;
        while (leaf.promise().inner) leaf = leaf.promise().inner;
        if (leaf.done()) {
            if (leaf == top) return true;
            // Back to the awaiting routine; the Routine object in its frame frees the child.
            Routine::Handle parent = leaf.promise().continuation;
            parent.promise().inner = {};
            parent.promise().wait = WaitKind::None;
            continue;
        }
        if (!Ready(leaf.promise())) return false;
        leaf.promise().wait = WaitKind::None;
        leaf.promise().pred = nullptr;
        leaf.resume();
    }
}

}  // namespace eng
