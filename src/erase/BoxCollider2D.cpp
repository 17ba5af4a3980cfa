/*
 * Turns a local rectangle into a world bounding box and keeps its reflected size from going
 * negative.
 */
#include "erase/BoxCollider2D.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Renderer.h"

namespace scr {

eng::Bounds BoxCollider2D::bounds() const {
    // Built from centre and half size: a width of 2.56 gives 1.28.
    const eng::Bounds local{eng::Vec3(offset, 0), eng::Vec3(size * 0.5f, 0)};
    return eng::TransformBounds(local, transform().localToWorldMatrix());
}

void BoxCollider2D::Reflect(eng::FieldVisitor& f) {
    f.Field("offset", offset);
    f.Field("size", size);
    if (size.x < 0 || size.y < 0) {
        f.Reject("size", "must not be negative");
        size = glm::max(size, eng::Vec2(0));
    }
}

}  // namespace scr
