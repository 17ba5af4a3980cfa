/*
 * Drives a linear tween from 0 to 1 and turns its progress into a fading sine offset for the
 * caller's callback.
 */
#include "screens/Shake.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace scr {

// With amplitude 18, progress 0.25 gives sin(1.5 pi) = -1, so -18 * 0.75 = -13.5. The negated test
// also sends NaN to 0.
float ShakeOffset(float progress, float amplitude) {
    if (!(progress > 0) || progress >= 1) return 0;
    const float swing = std::sin(progress * kShakeCycles * 2 * std::numbers::pi_v<float>);
    return amplitude * swing * (1 - progress);
}

eng::Tween Shake(std::function<void(float offset)> apply, float amplitude, float duration, const eng::Object* link) {
    // Shared because the getter and setter must see one value after this function returns.
    auto progress = std::make_shared<float>(0.0f);
    return eng::Tweens::To([progress] { return *progress; },
                           [progress, amplitude, apply = std::move(apply)](float p) {
                               *progress = p;
                               if (apply) apply(ShakeOffset(p, amplitude));
                           },
                           1.0f, duration)
        .SetEase(eng::Ease::Linear)
        .SetLink(link);
}

}  // namespace scr
