// ScaleButtonAnimation: makes a button shrink to 0.9 while the pointer holds it and grow
// back to 1 when it lets go, each over 0.2 s with the tween library's default ease.
//
// Put it on the button's object (or one of its ancestors that takes the press); it reacts
// to the event system's press and release, so it needs nothing bound. A release during
// the shrink kills the shrink where it is and grows from there, and the other way round,
// so a quick tap always ends at scale 1 with no shrink left running.
#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"

namespace scr {

class ScaleButtonAnimation : public eng::Component, public eng::IPointerDownHandler, public eng::IPointerUpHandler {
public:
    static constexpr float kPressedScale = 0.9f;
    static constexpr float kDuration = 0.2f;

    // The running tweens, or none (an inactive handle).
    eng::Tween scaleDownTween;
    eng::Tween scaleUpTween;

    void OnPointerDown(const eng::PointerEventData& e) override;
    void OnPointerUp(const eng::PointerEventData& e) override;
};

}  // namespace scr
