// Routines: work that spans frames, written as C++20 coroutines.
//
//     eng::Routine Blink() {
//         while (true) {
//             Toggle();
//             co_await eng::WaitForSeconds{0.5f};      // game time: stops at time scale 0
//         }
//     }
//     StartCoroutine(Blink());                        // on a Component
//
// Awaitables: NextFrame{}, WaitForSeconds{s}, WaitForSecondsRealtime{s},
// WaitUntil{predicate}, and another Routine (runs it to the end, then continues).
// A routine belongs to the component that started it; deactivating or destroying that
// component's object ends it (its frame is destroyed, locals run their destructors).
// Trap: never capture `this` of another object in a routine without a Ref.
#pragma once

#include <coroutine>
#include <functional>
#include <utility>

namespace eng {

enum class WaitKind { None, NextFrame, GameTime, RealTime, Until };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;  // target time for the timed waits
        long frame = 0;    // frame in which the wait started
        std::function<bool()> pred;
        std::coroutine_handle<promise_type> inner;  // a routine awaited by this one
        std::coroutine_handle<promise_type> continuation;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    bool valid() const { return bool(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    Handle release() { return std::exchange(h_, {}); }
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

    // Awaiting a routine from another routine.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    void await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    Handle h_;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred(); }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

// Identifies a running routine for StopCoroutine; 0 is none.
struct RoutineHandle {
    long id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace eng
