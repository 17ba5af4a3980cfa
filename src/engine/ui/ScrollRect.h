// ScrollRect: a scroll view. Its content (a RectTransform larger than the view, usually a
// child of the viewport) moves under the finger, glides on after a flick and springs
// back when pulled past an end; the mouse wheel scrolls it too.
//
//     view:      RectTransform + ScrollRect + Image (the drag surface, may be transparent)
//       Viewport RectTransform + RectMask          (the window; `viewport`, else the view)
//         Content RectTransform, anchors at the top, pivot (0.5, 1)   (`content`)
//           cells: Buttons and Images; a drag from a cell scrolls, a tap clicks
//     scroll->content = contentRect;  scroll->vertical = true;  scroll->horizontal = false;
//     scroll->SetNormalizedPosition({0, 1});   // 0 = bottom / left end, 1 = top / right end
//     scroll->onValueChanged.AddListener([](eng::Vec2 p) { ... });
// movementType: Elastic (pulled past an end it follows the finger less and less, then
// springs back over `elasticity` seconds), Clamped (never past an end) or Unrestricted.
// Inertia: after a release the content keeps the finger's speed and slows by
// decelerationRate per second (0.135: to 13.5 % after one second). The wheel moves it by
// scrollSensitivity canvas units a notch, clamped to the ends.
// Traps: the content must not be rotated relative to the viewport. Content smaller than
// the viewport rests at its top / left. Moving the content by hand while a drag runs is
// undone by the drag; call StopMovement() to drop the inertia after a jump.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: the scroll view's own rectangle
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 120;
    UiEvent<Vec2> onValueChanged;

    Vec2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = Vec2(0); }
    bool isDragging() const { return dragging_; }
    // 0..1 along each axis: x 0 = left end shown, y 0 = bottom end shown.
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    // How far the content is past its ends (0 when inside), in canvas units.
    Vec2 Overshoot() const;
    // Moves the content (at once, within its ends) so that `item`, a rectangle inside it,
    // sits in the middle of the view along the scrolling axes.
    void ScrollToShow(const RectTransform& item);

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& f) override;

private:
    struct Bounds2 {
        Vec2 min{0}, max{0};
    };
    RectTransform* View() const;
    Bounds2 ViewBounds() const;
    Bounds2 ContentBounds() const;    // in the view's space
    Vec2 OffsetFor(Vec2 move) const;  // how far the content would be past its ends after `move`
    bool PointerInView(Vec2 screen, Vec2& local) const;
    void MoveContentTo(Vec2 anchored);

    bool dragging_ = false;
    Vec2 pointerStart_{0};
    Vec2 contentStart_{0};
    Vec2 velocity_{0};
    Vec2 previousPosition_{0};
    bool havePrevious_ = false;
};

}  // namespace eng
