/*
 * Turns a skin and a list of stamp centres into the geometry drawn into the brush target. Applying
 * a skin sets the detection radius, the scale and both sprites, then measures the mask renderer's
 * bounds; UpdateMesh builds its quads from the half size kept from that measurement. A scale or
 * sprite changed without going through ApplyProperty therefore leaves the stamps at the old size
 * until the next measurement.
 */
#include "erase/EraseBrushController.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace scr {

void EraseBrushController::ReadHalfSize() {
    if (!spriteRenderer) {
        eng::Log::Error("EraseBrushController on \"", gameObject()->name(), "\": no spriteRenderer set");
        return;
    }
    const eng::Bounds b = spriteRenderer->bounds();
    haflSize = eng::Vec2(b.extents.x, b.extents.y);
}

void EraseBrushController::Initialize() {
    // Measured here as well, because ApplyProperty returns early when no skin is set.
    ReadHalfSize();
    brushMesh = std::make_shared<eng::Mesh>();
    brushMesh->MarkDynamic();
    ApplyProperty();
}

void EraseBrushController::ApplyProperty() {
    if (!eraserProperty) return;
    detectPointRadius = eraserProperty->detectPointRadius;
    const float s = eraserProperty->scale;
    transform().SetLocalScale(eng::Vec3(s, s, s));
    if (transform().childCount() > 0)
        if (auto* display = transform().GetChild(0)->gameObject()->GetComponent<eng::SpriteRenderer>())
            display->sprite = eraserProperty->spriteDisplay;
    if (spriteRenderer) spriteRenderer->sprite = eraserProperty->spriteMask;
    // Must follow the scale and sprite changes above, since both feed the bounds. The event comes
    // last, so a listener sees the new sprite and size.
    ReadHalfSize();
    if (ApplyPropertyEvent) ApplyPropertyEvent();
}

void EraseBrushController::SetProperty(std::shared_ptr<EraserProperty> property) {
    eraserProperty = std::move(property);
    ApplyProperty();
}

std::shared_ptr<eng::Sprite> EraseBrushController::GetSprite() const {
    return spriteRenderer ? spriteRenderer->sprite : nullptr;
}

void EraseBrushController::UpdateMesh(const std::vector<eng::Vec2>& drawPositions) {
    if (!brushMesh) {
        brushMesh = std::make_shared<eng::Mesh>();
        brushMesh->MarkDynamic();
    }
    // Refilled in place: the lists keep their memory from frame to frame, and the uvs and
    // indices, the same for every frame of as many stamps, are written only when the count
    // changed or someone else changed the mesh.
    const size_t n = drawPositions.size();
    std::vector<eng::Vec3>& vertices = brushMesh->MutableVertices();
    std::vector<eng::Vec2>& uvs = brushMesh->MutableUV();
    std::vector<int>& indices = brushMesh->MutableTriangles();
    // Decided before the lists are resized. Three stamps need 12 vertices, 12 uvs and 18 indices;
    // if the next frame has three stamps again, only the vertices are rewritten.
    const bool same = brushMesh->version() == filledVersion && vertices.size() == 4 * n && uvs.size() == 4 * n &&
                      indices.size() == 6 * n && brushMesh->colors().empty();
    const float hx = haflSize.x, hy = haflSize.y;
    vertices.resize(4 * n);
    for (size_t k = 0; k < n; ++k) {
        const float x = drawPositions[k].x, y = drawPositions[k].y;
        eng::Vec3* v = &vertices[4 * k];
        // The corners run bottom left, top left, bottom right, top right, and the uvs and indices
        // below rely on that order.
        v[0] = {x - hx, y - hy, 0};
        v[1] = {x - hx, y + hy, 0};
        v[2] = {x + hx, y - hy, 0};
        v[3] = {x + hx, y + hy, 0};
    }
    if (!same) {
        brushMesh->MutableColors().clear();
        uvs.resize(4 * n);
        indices.resize(6 * n);
        for (size_t k = 0; k < n; ++k) {
            eng::Vec2* uv = &uvs[4 * k];
            uv[0] = {0, 0};
            uv[1] = {0, 1};
            uv[2] = {1, 0};
            uv[3] = {1, 1};
            const int b = static_cast<int>(4 * k);
            int* idx = &indices[6 * k];
            // Two triangles share the edge between corners 1 and 2. For the second stamp b is 4,
            // which gives 4, 5, 6 and 6, 5, 7.
            idx[0] = b;
            idx[1] = b + 1;
            idx[2] = b + 2;
            idx[3] = b + 2;
            idx[4] = b + 1;
            idx[5] = b + 3;
        }
    }
    brushMesh->RecalculateBounds();
    brushMesh->Touch();
    // Recorded last, so that this call's own changes are not taken for someone else's on the next
    // frame.
    filledVersion = brushMesh->version();
}

void EraseBrushController::Reflect(eng::FieldVisitor& f) {
    f.Field("eraserProperty", eraserProperty);
    f.Field("spriteRenderer", spriteRenderer);
    f.Field("detectPointRadius", detectPointRadius);
}

}  // namespace scr
