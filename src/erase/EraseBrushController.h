// EraseBrushController: the eraser object. Applies a skin (scale, sprites, detection
// radius) and builds, per drawing frame, one mesh with a textured quad per brush stamp.
//
// The object carries the SpriteRenderer that shows the mask sprite (`spriteRenderer`; its
// world bounds give the stamp size) and its first child the one that shows the display
// sprite. The erasing controller calls Initialize once, then UpdateMesh with the stamp
// centres of each frame and draws brushMesh with an identity model matrix.
//     brush->SetProperty(pool->Get("eraser_2"));   // takes effect at once
// Traps: quads are axis-aligned in world space and map the whole mask texture, so the
// eraser object's rotation plays no part and the mask sprite must fill its texture.
// ApplyProperty with no skin set changes nothing and raises no event.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Renderer.h"
#include "erase/EraserProperty.h"

namespace scr {

class EraseBrushController : public eng::Component {
public:
    std::shared_ptr<EraserProperty> eraserProperty;
    eng::Ref<eng::SpriteRenderer> spriteRenderer;
    float detectPointRadius = 0.2f;  // 0..5, world units
    std::shared_ptr<eng::Mesh> brushMesh;
    std::function<void()> ApplyPropertyEvent;

    void Initialize();
    void SetProperty(std::shared_ptr<EraserProperty> property);
    void ApplyProperty();
    // The mask sprite currently shown by spriteRenderer (null when none).
    std::shared_ptr<eng::Sprite> GetSprite() const;
    void UpdateMesh(const std::vector<eng::Vec2>& drawPositions);

    eng::Vec2 HalfSize() const { return haflSize; }
    void Reflect(eng::FieldVisitor& f) override;

private:
    void ReadHalfSize();
    eng::Vec2 haflSize{0};
    // The mesh's version after the last UpdateMesh: while it stays, its uv and index
    // lists still hold what UpdateMesh wrote (they depend on the stamp count alone).
    uint64_t filledVersion = 0;
};

}  // namespace scr
