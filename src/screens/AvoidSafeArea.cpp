/*
 * Shifts or stretches a UI element to clear the unsafe strip at the top, and can lift it above
 * whatever covers the bottom. Awake applies the top correction once, records the resulting
 * position and runs Update for the first time. Update then sets the position from that recorded
 * base whenever the covered height changes. The unsafe ratio is shared by all instances through
 * the game context.
 */
#include "screens/AvoidSafeArea.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/system/Screen.h"
#include "engine/ui/RectTransform.h"
#include "shared/GameContext.h"

namespace scr {

void AvoidSafeArea::Reflect(eng::FieldVisitor& f) {
    f.Field("rectTransformCanvas", rectTransformCanvas);
    f.Field("rectTransformTarget", rectTransformTarget);
    f.Field("updateSize", updateSize);
    f.Field("sizeRatio", sizeRatio);
    f.Field("updatePosition", updatePosition);
    f.Field("positionRatio", positionRatio);
    f.Field("followCoveredBottom", followCoveredBottom);
}

namespace {
struct UnsafeAreaRatio {
    // A negative value means not computed yet.
    float ratio = -1;
};
}  // namespace

void AvoidSafeArea::ResetCachedRatio() { GameContext::Active().Get<UnsafeAreaRatio>().ratio = -1; }

float AvoidSafeArea::GetUnsafeAreaRatio() {
    float& unsafeAreaRatio = GameContext::Active().Get<UnsafeAreaRatio>().ratio;
    if (unsafeAreaRatio < 0) {
        const int h = eng::Screen::height();
        const eng::Rect safe = eng::Screen::safeArea();
        // The sum is the safe area's top edge measured from the bottom. With height 2400, y 60 and
        // safe height 2220 the ratio is 1 - 2280 / 2400 = 0.05.
        unsafeAreaRatio = h > 0 ? 1.0f - (safe.height + safe.y) / static_cast<float>(h) : 0.0f;
    }
    return unsafeAreaRatio;
}

void AvoidSafeArea::Awake() {
    if (!rectTransformCanvas || !rectTransformTarget) {
        eng::Log::Warning("AvoidSafeArea on '", gameObject()->name(), "' is missing its canvas or target");
        return;
    }
    const float r = GetUnsafeAreaRatio();
    const float canvasHeight = rectTransformCanvas->size().y;
    eng::RectTransform& target = *rectTransformTarget;
    if (updateSize) {
        const eng::Vec2 size = target.size();
        // Axis 1 is the vertical one. A ratio of 0.05 on a canvas 1920 high adds 96 units at
        // sizeRatio 1.
        target.SetSizeWithCurrentAnchors(1, size.y + r * canvasHeight * sizeRatio);
    }
    if (updatePosition) target.anchoredPosition.y -= r * canvasHeight * positionRatio;
    // Must be read after the shift above and before Update, which raises the target from here.
    restY_ = target.anchoredPosition.y;
    Update();
}

void AvoidSafeArea::Update() {
    if (!followCoveredBottom || !rectTransformCanvas || !rectTransformTarget) return;
    const int screenHeight = eng::Screen::height();
    const float raise = screenHeight > 0 ? static_cast<float>(eng::Screen::coveredBottom()) /
                                               static_cast<float>(screenHeight) * rectTransformCanvas->size().y
                                         : 0.0f;
    if (raise == raisedBy_) return;
    raisedBy_ = raise;
    // Set from the base, not added to the current value, so raises never pile up and a raise of 0
    // restores the resting position.
    rectTransformTarget->anchoredPosition.y = restY_ + raise;
}

}  // namespace scr
