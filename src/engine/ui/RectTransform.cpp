/*
 * Turns anchors, pivot, offset and size into a rectangle and a matrix to canvas units.
 * ResolvePlacement climbs to the root, then PlaceChild applies one step per level on the way back
 * down. Nothing is cached, so each query sees the current fields but costs a walk up the parents.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace eng {

namespace {

// A root canvas covers the canvas exactly, whatever its own fields say.
bool IsRootCanvas(const Transform& t) {
    const Canvas* c = t.gameObject()->GetComponent<Canvas>();
    return c && c->isRootCanvas();
}

Mat4 LocalMatrix(Vec2 pivotPos, const Transform& t) {
    return TRS(Vec3(pivotPos, 0), t.localRotation(), t.localScale());
}

}  // namespace

UiPlacement PlaceChild(const UiPlacement& parent, const Transform& child) {
    UiPlacement p;
    if (IsRootCanvas(child)) {
        Vec2 s = child.gameObject()->GetComponent<Canvas>()->size();
        p.rect = {0, 0, s.x, s.y};
        return p;
    }
    const RectTransform* rt = child.gameObject()->GetComponent<RectTransform>();
    // Such an object has no area, so anchors of children below it all fall on one point.
    if (!rt) {
        p.toCanvas = parent.toCanvas * TRS(child.localPosition(), child.localRotation(), child.localScale());
        return p;
    }
    const Rect& pr = parent.rect;
    const Vec2 pmin{pr.x, pr.y}, psize{pr.width, pr.height};
    const Vec2 a0 = pmin + rt->anchorMin * psize;
    const Vec2 a1 = pmin + rt->anchorMax * psize;
    const Vec2 size = (a1 - a0) + rt->sizeDelta;
    // With an 800 x 600 parent at (0, 0), anchors (0, 1) to (1, 1), pivot (0.5, 1), sizeDelta (0,
    // 120) and anchoredPosition (0, -20), the size is 800 x 120, the pivot lands at (400, 580) and
    // rect is (-400, -120, 800, 120).
    const Vec2 pivotPos = a0 + (a1 - a0) * rt->pivot + rt->anchoredPosition;
    p.rect = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
    p.toCanvas = parent.toCanvas * LocalMatrix(pivotPos, child);
    return p;
}

UiPlacement ResolvePlacement(const Transform& t) {
    if (IsRootCanvas(t) || !t.parent()) return PlaceChild(UiPlacement{}, t);
    return PlaceChild(ResolvePlacement(*t.parent()), t);
}

Rect RectTransform::rect() const { return ResolvePlacement(transform()).rect; }

Mat4 RectTransform::localToCanvas() const { return ResolvePlacement(transform()).toCanvas; }

void RectTransform::GetCanvasCorners(Vec2 out[4]) const {
    UiPlacement p = ResolvePlacement(transform());
    const Rect& r = p.rect;
    const Vec3 c[4] = {
        {r.xMin(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.yMin(), 0}};
    for (int i = 0; i < 4; ++i) out[i] = Vec2(MultiplyPoint(p.toCanvas, c[i]));
}

Canvas* RectTransform::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const Transform* parent = transform().parent();
    float parentSize =
        parent ? (axis == 0 ? ResolvePlacement(*parent).rect.width : ResolvePlacement(*parent).rect.height) : 0;
    const int a = axis == 0 ? 0 : 1;
    // Solves the size formula of PlaceChild for sizeDelta: parent width 800, anchors 0 to 1 and
    // size 300 give -500. The pivot's position does not depend on sizeDelta, so it stays put.
    sizeDelta[a] = size - parentSize * (anchorMax[a] - anchorMin[a]);
}

void RectTransform::Reflect(FieldVisitor& f) {
    f.Field("anchorMin", anchorMin);
    f.Field("anchorMax", anchorMax);
    f.Field("pivot", pivot);
    f.Field("anchoredPosition", anchoredPosition);
    f.Field("sizeDelta", sizeDelta);
}

}  // namespace eng
