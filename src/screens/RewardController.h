// RewardController: the reward screen, which offers one skin (`eraserProperty`). Claim
// plays a rewarded video and, once it is earned, gives the player the skin, puts it on
// the brush and closes; Lose closes and records nothing. The decline button's group
// fades in only after kDeclineDelay seconds, and the claim button pulses while the
// screen is open.
//
// No code opens it: a scene event calls "RewardController.Show" (the HUD's gift button),
// and the screen's buttons call "RewardController.Claim" / "RewardController.Lose".
//     {"type": "RewardController", "eraserProperty": "erase/eraser_2.eraser.json",
//      "eraserImage": "RewardScreen/Panel/Eraser", "claimTransform": "RewardScreen/Panel/Claim",
//      "loseItCanvasGroup": "RewardScreen/Panel/LoseIt", "claimTweenCurve": {"keys": [...]}}
// Traps: the screen closes at once, with no fade. Showing it again while it is open
// starts its pulse and the decline delay over (the earlier ones are killed), so the
// decline button never appears early. `brushController` may stay unset: the scene's
// eraser is used.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "erase/EraseBrushController.h"
#include "erase/EraserProperty.h"

namespace scr {

class RewardController : public eng::Component {
public:
    static constexpr float kImageBox = 330;
    static constexpr float kDeclineDelay = 3;
    static constexpr float kDeclineFade = 0.35f;
    static constexpr float kPulseScale = 1.03f;
    static constexpr float kPulseDuration = 1;

    eng::Ref<eng::CanvasGroup> loseItCanvasGroup;
    eng::Ref<eng::RectTransform> claimTransform;
    eng::AnimationCurve claimTweenCurve;
    eng::Ref<eng::Image> eraserImage;
    std::shared_ptr<EraserProperty> eraserProperty;
    eng::Ref<EraseBrushController> brushController;

    void Show();
    void Claim();
    void Lose();
    void Close();

    bool pulsing() const { return claimTween.IsActive(); }

    void Reflect(eng::FieldVisitor& f) override;

private:
    void ShowOfferedSkin();
    void StopTweens();

    eng::Tween claimTween;
    eng::Tween declineFade_;
};

}  // namespace scr
