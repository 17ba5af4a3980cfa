// RectMask: everything drawn below this object (children, grandchildren, ...) is cut to
// its rectangle, and the pointer only reaches what lies inside it. A scroll view's
// viewport carries one, so its content shows only through the window.
//
//     viewport->gameObject()->AddComponent<eng::RectMask>();
// Graphics wholly outside the mask are not drawn at all (a list of hundreds of rows
// costs only its visible rows); Canvas::lastDrawCount() tells how many were drawn.
// Masks nest: the visible area is the intersection of every mask above.
// Traps: the mask is the axis-aligned box around its rectangle, so a rotated mask cuts
// to that box. Culling uses each graphic's own rectangle: text spilling out of its
// rectangle is cut with it.
#pragma once

#include "engine/core/Component.h"

namespace eng {

class RectMask : public Component {
public:
    void Reflect(FieldVisitor&) override {}
};

}  // namespace eng
