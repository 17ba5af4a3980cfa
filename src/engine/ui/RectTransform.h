// RectTransform: the rectangle of a UI element, placed relative to its parent's rectangle.
//
//     auto* rt = go->AddComponent<eng::RectTransform>();
//     rt->anchorMin = {0, 1}; rt->anchorMax = {1, 1};   // stretch along the parent's top edge
//     rt->pivot = {0.5f, 1};  rt->sizeDelta = {0, 120}; rt->anchoredPosition = {0, -20};
//     eng::Rect r = rt->rect();                          // local: lower-left relative to the pivot
//
// The anchors pick two points of the parent's rectangle (0..1 of its size); the element's
// size is their distance plus sizeDelta, and its pivot sits at the anchors' point chosen by
// the pivot, moved by anchoredPosition. Rotation and scale come from the object's Transform
// (localRotation, localScale), applied about the pivot. Units are canvas units (see Canvas).
// Traps: Transform::localPosition is not used for elements with a RectTransform; move them
// with anchoredPosition. The root of a canvas always covers the whole canvas.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Types.h"

namespace eng {

class Canvas;

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // The element's rectangle in its own space (the pivot is the origin).
    Rect rect() const;
    Vec2 size() const {
        Rect r = rect();
        return {r.width, r.height};
    }
    // Element space → canvas units of its root canvas (origin at the canvas' lower left).
    Mat4 localToCanvas() const;
    // Corners in canvas units: lower left, upper left, upper right, lower right.
    void GetCanvasCorners(Vec2 out[4]) const;
    // The canvas this element is drawn on (nearest ancestor with a Canvas), or null.
    Canvas* canvas() const;

    // Sets the size along one axis (0 = x, 1 = y) whatever the anchors are.
    void SetSizeWithCurrentAnchors(int axis, float size);

    void Reflect(FieldVisitor& f) override;
};

// A node's placement as the layout resolves it: its rectangle (element space) and the
// matrix from element space to canvas units.
struct UiPlacement {
    Rect rect;
    Mat4 toCanvas{1};
};

// Placement of any object under a canvas (objects without a RectTransform use their
// Transform's local placement and a zero-size rectangle).
UiPlacement ResolvePlacement(const Transform& t);
// One step down: placement of `child` given its parent's placement.
UiPlacement PlaceChild(const UiPlacement& parent, const Transform& child);

}  // namespace eng
