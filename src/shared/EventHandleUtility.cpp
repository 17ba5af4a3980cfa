/*
 * Each call starts a small coroutine on the owner that waits once, runs the callback and ends.
 */
#include "shared/EventHandleUtility.h"

#include "engine/core/Routine.h"

namespace scr {
namespace {
// The callback is taken by value so that the coroutine frame holds its own copy; a reference would
// dangle after the first suspension.
eng::Routine Delayed(std::function<void()> action, float delay) {
    co_await eng::WaitForSeconds{delay};
    action();
}

eng::Routine NextFrame(std::function<void()> action) {
    co_await eng::NextFrame{};
    action();
}
}  // namespace

void EventHandleUtility::ExecuteWithDelay(eng::Component* owner, std::function<void()> action, float delayTime) {
    if (!owner || !action) return;
    owner->StartCoroutine(Delayed(std::move(action), delayTime));
}

void EventHandleUtility::ExecuteNextFrame(eng::Component* owner, std::function<void()> action) {
    if (!owner || !action) return;
    owner->StartCoroutine(NextFrame(std::move(action)));
}

}  // namespace scr
