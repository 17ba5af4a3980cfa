/*
 * Runs one endless tween sequence that scales the button along its curve, pauses and starts over;
 * Start launches it and PlayAnim replaces a running one.
 */
#include "screens/EraserButtonAnim.h"

#include "engine/core/Fields.h"

namespace scr {

void EraserButtonAnim::Start() { PlayAnim(); }

void EraserButtonAnim::PlayAnim() {
    if (tween.IsActive()) tween.Kill();
    const float depth = transform().localScale().z;
    tween = eng::Tweens::NewSequence();
    // With -1 loops the sequence never ends by itself, so SetLink ties its life to this component.
    tween
        .Append(
            eng::Tweens::Scale(&transform(), eng::Vec3(targetScale.x, targetScale.y, depth), duration).SetEase(curve))
        .AppendInterval(loopInterval)
        .SetLoops(-1, eng::LoopType::Restart)
        .SetDelay(delayTime)
        .SetLink(this);
}

void EraserButtonAnim::Reflect(eng::FieldVisitor& f) {
    f.Field("curve", curve);
    f.Field("targetScale", targetScale);
    f.Field("duration", duration);
    f.Field("loopInterval", loopInterval);
    f.Field("delayTime", delayTime);
}

}  // namespace scr
