// Runs a callback later as a routine of a given scene component: after a delay in game
// seconds, or on the next frame. The callback dies with its owner (deactivated or
// destroyed owner: nothing runs). A missing callback or owner is skipped.
#pragma once

#include <functional>

#include "engine/core/Component.h"

namespace scr {

struct EventHandleUtility {
    static void ExecuteWithDelay(eng::Component* owner, std::function<void()> action, float delayTime);
    static void ExecuteNextFrame(eng::Component* owner, std::function<void()> action);
};

}  // namespace scr
