// BoxCollider2D: an axis-aligned rectangle on an object, in its local units, whose world
// bounding box tells which world points fall on the object.
//
//     auto* box = go->AddComponent<scr::BoxCollider2D>();
//     box->size = {2.56f, 1.28f};           // local units (a 256 x 128 sprite at 100 px/unit)
//     eng::Bounds b = box->bounds();        // world box under the object's transform
// Templates: {"type": "BoxCollider2D", "offset": [0, 0], "size": [2.56, 1.28]}.
// Trap: under rotation the world box is the box around the turned rectangle, so it grows;
// the pixel eraser maps through that box and expects unrotated objects.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Types.h"

namespace scr {

class BoxCollider2D : public eng::Component {
public:
    eng::Vec2 offset{0, 0};
    eng::Vec2 size{1, 1};

    // World-space bounding box of the rectangle (z extent 0).
    eng::Bounds bounds() const;

    void Reflect(eng::FieldVisitor& f) override;
};

}  // namespace scr
