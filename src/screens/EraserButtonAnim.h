// EraserButtonAnim: makes the button that opens the eraser skins popup pulse, once per
// cycle of delayTime + duration + loopInterval seconds, from its first frame on.
//
//     {"type": "EraserButtonAnim", "targetScale": [1.15, 1.15], "duration": 0.6,
//      "curve": {"keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1},
//                         {"time": 1, "value": 0}]}}
// The curve is the progress of a scale tween from the start scale to targetScale, so it
// should rise and fall back to 0: then each cycle is one pulse and ends where it began.
// Traps: only x and y pulse; the depth scale stays as it is, since a flat (zero-depth)
// button could not be hit by the pointer at the peak. PlayAnim kills a running pulse.
#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace scr {

class EraserButtonAnim : public eng::Component {
public:
    eng::AnimationCurve curve;
    eng::Vec2 targetScale{1, 1};
    float duration = 1;
    float loopInterval = 1;
    float delayTime = 1;

    void PlayAnim();
    bool playing() const { return tween.IsActive(); }

    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Sequence tween;
};

}  // namespace scr
