#include "screens/ScaleButtonAnimation.h"

namespace scr {

namespace {
// Kills without completing, so the scale stays where the pointer caught it.
void Drop(eng::Tween& t) {
    if (t.IsActive()) t.Kill();
    t = eng::Tween();
}
}  // namespace

void ScaleButtonAnimation::OnPointerDown(const eng::PointerEventData&) {
    Drop(scaleUpTween);
    Drop(scaleDownTween);  // a repeated press must not leave a tween orphaned
    scaleDownTween = eng::Tweens::Scale(&transform(), kPressedScale, kDuration);
}

void ScaleButtonAnimation::OnPointerUp(const eng::PointerEventData&) {
    Drop(scaleDownTween);
    Drop(scaleUpTween);
    scaleUpTween = eng::Tweens::Scale(&transform(), 1.0f, kDuration);
}

}  // namespace scr
