// BindRef: a callback that another object keeps, calling back only while its target lives.
//
//     erasing->PointerUpEvent = eng::BindRef(this, &GameController::ErasePointerUp);
//
// What a component hands to another object's slot instead of a [this] lambda: the slot may
// outlive the component (or be raised while it is being torn down), and then the call does
// nothing instead of reaching freed memory.
#pragma once

#include <functional>
#include <utility>

#include "engine/core/Object.h"

namespace eng {

template <class T, class... Args>
std::function<void(Args...)> BindRef(T* target, void (T::*method)(Args...)) {
    return [ref = Ref<T>(target), method](Args... args) {
        if (T* t = ref.get()) (t->*method)(std::forward<Args>(args)...);
    };
}

}  // namespace eng
