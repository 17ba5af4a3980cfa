// Shake: a short sideways shake, the screen's way of saying "no" without a sound.
//
//     float restX = rect->anchoredPosition.x;
//     shake = scr::Shake([=](float dx) { rect->anchoredPosition.x = restX + dx; }, 18, 0.35f, rect);
// The offset swings kShakeCycles times, shrinking, and is exactly 0 when the tween
// completes. A tween killed early leaves its last offset: a caller that stops a shake puts
// the target back itself (apply(0)), and starts a new shake only from the rest position.
#pragma once

#include <functional>

#include "engine/tween/Tween.h"

namespace scr {

inline constexpr int kShakeCycles = 3;

eng::Tween Shake(std::function<void(float offset)> apply, float amplitude, float duration, const eng::Object* link);

// The offset `Shake` applies at `progress` (0..1 of its duration).
float ShakeOffset(float progress, float amplitude);

}  // namespace scr
