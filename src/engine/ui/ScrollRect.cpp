/*
 * Scrolls by changing the content's anchoredPosition, which happens only in MoveContentTo. Drag,
 * wheel and jump calls work out a wished position, and OffsetFor tells how far it must be pushed
 * back to stay within the ends. LateUpdate handles what happens between inputs: it springs or
 * glides the content while no drag runs, and measures the speed while one does. Bounds are
 * compared in the view's own space.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"

namespace eng {

namespace {

// Unity-style critically damped spring towards `target`; `speed` is carried between calls.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) and stays between 0 and 1 for any positive step, so a long frame cannot
    // make the spring blow up.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Lands exactly on the target instead of swinging past it: going from 0 to 10, a result of
    // 10.2 becomes 10 with no speed left.
    if ((target - current > 0) == (out > target)) {
        out = target;
        speed = 0;
    }
    return out;
}

// Pulled `over` units past an end of a view `viewSize` long, the content moves this far:
// always less than the pull, never more than the view.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    // A pull of 100 in a view of 400 gives 0.1375, then 1 - 1/1.1375 = 0.121, so the content moves
    // about 48 units. The sign follows the pull.
    return (1.0f - 1.0f / (std::abs(over) * 0.55f / viewSize + 1.0f)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

Canvas* RootCanvasOf(const RectTransform* rt) {
    Canvas* c = rt->canvas();
    while (c && !c->isRootCanvas()) {
        const Transform* up = c->transform().parent();
        // The search resumes from the parent, so it moves past the nested canvas just tested.
        c = up ? up->gameObject()->GetComponentInParent<Canvas>() : nullptr;
    }
    return c;
}

}  // namespace

RectTransform* ScrollRect::View() const {
    if (viewport) return viewport.get();
    return gameObject()->GetComponent<RectTransform>();
}

ScrollRect::Bounds2 ScrollRect::ViewBounds() const {
    const Rect r = View() ? View()->rect() : Rect{};
    return {{r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}};
}

ScrollRect::Bounds2 ScrollRect::ContentBounds() const {
    RectTransform* view = View();
    if (!content || !view) return ViewBounds();
    const Mat4 toView = glm::inverse(view->localToCanvas());
    Vec2 corners[4];
    content->GetCanvasCorners(corners);
    // Starts from a real corner; the default zeros would wrongly pull the view's origin into the
    // box.
    Bounds2 b{Vec2(MultiplyPoint(toView, Vec3(corners[0], 0))), Vec2(MultiplyPoint(toView, Vec3(corners[0], 0)))};
    for (const Vec2& c : corners) {
        const Vec2 p = Vec2(MultiplyPoint(toView, Vec3(c, 0)));
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    // Content shorter than the view rests at its top / left end.
    const Bounds2 v = ViewBounds();
    b.max.x = std::max(b.max.x, b.min.x + (v.max.x - v.min.x));
    // In a view from -200 to 200, content from 100 to 200 is treated as -200 to 200. The bounds
    // are thus at least as long as the view, and short content at its top shows no gap.
    b.min.y = std::min(b.min.y, b.max.y - (v.max.y - v.min.y));
    return b;
}

Vec2 ScrollRect::OffsetFor(Vec2 move) const {
    Vec2 offset(0);
    if (movementType == MovementType::Unrestricted) return offset;
    const Bounds2 v = ViewBounds();
    Bounds2 c = ContentBounds();
    c.min += move;
    c.max += move;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        const float minOffset = v.min[axis] - c.min[axis];  // > 0: the content's low end shows a gap
        const float maxOffset = v.max[axis] - c.max[axis];  // < 0: more content above the view
        // The content's low end lies inside the view here, so the offset pushes it back down or
        // left. View 0 to 400 and content 50 to 850 give -50; content -500 to 350 gives +50 by the
        // other branch. The tolerance keeps rounding noise from counting as a gap.
        if (minOffset < -0.001f)
            offset[axis] = minOffset;
        else if (maxOffset > 0.001f)
            offset[axis] = maxOffset;
    }
    return offset;
}

Vec2 ScrollRect::Overshoot() const { return OffsetFor(Vec2(0)); }

void ScrollRect::ScrollToShow(const RectTransform& item) {
    RectTransform* view = View();
    if (!content || !view) return;
    const Mat4 toView = glm::inverse(view->localToCanvas());
    Vec2 corners[4];
    item.GetCanvasCorners(corners);
    const Vec2 itemCentre = Vec2(MultiplyPoint(toView, Vec3((corners[0] + corners[2]) * 0.5f, 0)));
    const Bounds2 v = ViewBounds();
    Vec2 move = (v.min + v.max) * 0.5f - itemCentre;
    if (!horizontal) move.x = 0;
    if (!vertical) move.y = 0;
    // First centre the item, then take back what would pass an end. With the view at 0 to 400, the
    // content at -400 to 400 and the item's centre at -300, the move is 500, the correction -100
    // and the result 400.
    if (movementType != MovementType::Unrestricted) move += OffsetFor(move);
    StopMovement();
    MoveContentTo(content->anchoredPosition + move);
}

// Converts a screen point to the view's space. It does not test whether the point is inside; false
// means only that there is no view or root canvas, and `local` is then left unset.
bool ScrollRect::PointerInView(Vec2 screen, Vec2& local) const {
    RectTransform* view = View();
    Canvas* canvas = view ? RootCanvasOf(view) : nullptr;
    if (!canvas) return false;
    const Vec2 canvasPoint = screen / canvas->scaleFactor();
    local = Vec2(MultiplyPoint(glm::inverse(view->localToCanvas()), Vec3(canvasPoint, 0)));
    return true;
}

void ScrollRect::MoveContentTo(Vec2 anchored) {
    if (!content) return;
    if (!horizontal) anchored.x = content->anchoredPosition.x;
    if (!vertical) anchored.y = content->anchoredPosition.y;
    // Listeners hear only real changes, and they run after the new position is stored.
    if (anchored == content->anchoredPosition) return;
    content->anchoredPosition = anchored;
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    // From where the finger went down: the content follows it from the first pixel.
    if (!content || !PointerInView(e.pressPosition, pointerStart_)) return;
    // Each drag step is computed from these two start values rather than from the last step, so
    // rounding and end corrections do not pile up.
    contentStart_ = content->anchoredPosition;
    dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    Vec2 local;
    if (!dragging_ || !content || !PointerInView(e.position, local)) return;
    Vec2 position = contentStart_ + (local - pointerStart_);
    const Vec2 offset = OffsetFor(position - content->anchoredPosition);
    // Brings the content back to its end; Elastic then lets a part of the pull through. Pulled 100
    // past an end in a view of 400, the offset is -100 and the content ends up about 48 past it.
    position += offset;
    if (movementType == MovementType::Elastic) {
        const Bounds2 v = ViewBounds();
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0) position[axis] -= RubberDelta(offset[axis], v.max[axis] - v.min[axis]);
    }
    MoveContentTo(position);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(const PointerEventData& e) {
    if (!content) return;
    Vec2 notches = e.scrollDelta;
    // A one-axis view takes either wheel axis, whichever turned more.
    if (vertical && !horizontal && std::abs(notches.x) > std::abs(notches.y)) notches = {0, notches.x};
    // A notch of y = 1 becomes x = -1, which moves the content right by scrollSensitivity and so
    // shows more of its left part.
    if (horizontal && !vertical && std::abs(notches.y) > std::abs(notches.x)) notches = {-notches.y, 0};
    Vec2 position = content->anchoredPosition + Vec2(-notches.x, -notches.y) * scrollSensitivity;
    if (movementType != MovementType::Unrestricted) position += OffsetFor(position - content->anchoredPosition);
    // Without this an earlier flick would go on gliding after the wheel step.
    velocity_ = Vec2(0);
    MoveContentTo(position);
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    const float dt = Time::unscaledDeltaTime;
    // A stopped clock would make the speed measurement below divide by zero.
    if (dt <= 0) return;
    const Vec2 offset = OffsetFor(Vec2(0));
    if (!dragging_ && (offset != Vec2(0) || velocity_ != Vec2(0))) {
        Vec2 position = content->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = velocity_[axis];
                // The target is the end itself. The glide speed feeds the spring, so a flick that
                // runs past an end slows and returns without a jolt.
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
                velocity_[axis] = std::abs(speed) < 1 ? 0 : speed;
            } else if (inertia) {
                // Raising to dt makes the slowing independent of the frame rate: at 0.135, a speed
                // of 1000 is 135 after one second. Below 1 unit per second it drops to 0, so the
                // glide comes to an end.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        if (movementType == MovementType::Clamped) position += OffsetFor(position - content->anchoredPosition);
        MoveContentTo(position);
    }
    if (dragging_ && inertia && havePrevious_) {
        const Vec2 now = (content->anchoredPosition - previousPosition_) / dt;
        // Blends in the newest speed by dt * 10, so a 0.016 s frame counts 16 %. This evens out
        // jittery input, and a finger resting before release lets the speed fade.
        velocity_ = glm::mix(velocity_, now, std::min(1.0f, dt * 10));
    }
    if (!horizontal) velocity_.x = 0;
    if (!vertical) velocity_.y = 0;
    // Stored on frames without a drag too, so the first drag frame measures from a fresh position.
    previousPosition_ = content->anchoredPosition;
    havePrevious_ = true;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = Vec2(0);
    // Otherwise a move made while disabled could be measured as one frame's speed.
    havePrevious_ = false;
}

Vec2 ScrollRect::normalizedPosition() const {
    const Bounds2 v = ViewBounds(), c = ContentBounds();
    Vec2 out(0);
    for (int axis = 0; axis < 2; ++axis) {
        const float room = (c.max[axis] - c.min[axis]) - (v.max[axis] - v.min[axis]);
        // View 0 to 400 and content -300 to 500 leave room 400 and give 0.75. An elastic pull can
        // take the value outside 0..1. Without room the answer is left and top, where short
        // content rests.
        out[axis] = room > 0.001f ? (v.min[axis] - c.min[axis]) / room : (axis == 1 ? 1.0f : 0.0f);
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    if (!content) return;
    const Bounds2 v = ViewBounds(), c = ContentBounds();
    Vec2 move(0);
    for (int axis = 0; axis < 2; ++axis) {
        const float room = (c.max[axis] - c.min[axis]) - (v.max[axis] - v.min[axis]);
        if (room <= 0) continue;
        // The inverse of normalizedPosition: p = 1 with room 400 puts the content's low end 400
        // below the view's, so the top ends meet. An axis without room is left alone.
        move[axis] = (v.min[axis] - Clamp01(p[axis]) * room) - c.min[axis];
    }
    StopMovement();
    MoveContentTo(content->anchoredPosition + move);
}

void ScrollRect::Reflect(FieldVisitor& f) {
    f.Field("content", content);
    f.Field("viewport", viewport);
    f.Field("horizontal", horizontal);
    f.Field("vertical", vertical);
    f.Field("movementType", movementType, {"Unrestricted", "Elastic", "Clamped"});
    f.Field("elasticity", elasticity);
    f.Field("inertia", inertia);
    f.Field("decelerationRate", decelerationRate);
    f.Field("scrollSensitivity", scrollSensitivity);
}

}  // namespace eng
