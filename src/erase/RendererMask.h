// RendererMask: the mask of an erasable renderer, and its three kinds (plain sprite,
// skeletal animation, skinned sprite), which differ only in where the geometry comes from.
//
// A mask is an R8 target laid out in the renderer's own texture coordinates: texel (u, v)
// says whether the surface point using uv (u, v) has been under the eraser (0 untouched,
// toward 1 erased). The erasing controller drives it: per stage UpdateMatrix, Initialize,
// ResetMask; per moving frame UpdateMask; after a failed stroke ResetMask. The renderer
// gets the target as "_MaskTex" in its property block and hides what was erased.
// In a level template:
//     { "type": "SpriteRendererMask", "width": 512, "height": 512 }
// Traps:
// - The matrix is taken at the stage start; set transformChangedOvertime on objects that
//   move during a stage.
// - Every Initialize takes another target from the pool; only the last one goes back when
//   the mask dies.
// - A mask that was never initialised ignores UpdateMask and ResetMask.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Renderer.h"
#include "erase/RenderTextureCache.h"

namespace eng {
class SpriteSkin;
}

namespace scr {

class MaskPlan;

class RendererMask : public eng::Component {
public:
    int width = 512;
    int height = 512;
    bool transformChangedOvertime = false;
    std::shared_ptr<eng::Material> uvSpaceMaskMaterial;

    static int shaderId_MvpMatrix;
    static int shaderId_MaskTex;
    static inline eng::Mat4 projectionViewMatrix{1};

    // How UpdateMask works. Fast: when the material runs the built-in "uv-space-mask"
    // shader, only texels that can see `brushStampRect` of the brush target are visited
    // (the brush target must be 0 elsewhere); otherwise, and in Reference mode, the
    // material draws the whole mesh. Both give the same bytes.
    enum class UpdateMode { Reference, Fast };
    static inline UpdateMode updateMode = UpdateMode::Fast;
    // Brush texels holding this frame's stamps; the erasing controller sets it per frame.
    static inline eng::IntRect brushStampRect;

    virtual void Initialize();
    void UpdateMatrix();
    void UpdateMask();
    void ResetMask();

    const std::shared_ptr<RenderTextureState>& MaskTextureState() const { return maskTextureState; }
    const std::shared_ptr<eng::Mesh>& MaskMesh() const { return mesh; }
    const eng::Mat4& MvpMatrix() const { return mvpMatrix; }
    const MaskPlan* Plan() const { return plan.get(); }

    void OnDestroy() override;
    void Reflect(eng::FieldVisitor& f) override;

protected:
    // Puts the mask target into the renderer's property block, keeping its other values.
    void GiveMaskTo(eng::Renderer* renderer);
    bool HasValidSize() const;

    std::shared_ptr<RenderTextureState> maskTextureState;
    std::shared_ptr<eng::Mesh> mesh;
    eng::Mat4 mvpMatrix{1};
    // Kinds whose geometry stays put between frames keep a plan of their update (the
    // fast mode's); the others draw their triangles each frame.
    std::shared_ptr<MaskPlan> plan;
};

class SpriteRendererMask : public RendererMask {
public:
    void Initialize() override;
};

class SkeletonAnimationMask : public RendererMask {
public:
    void Initialize() override;
};

class SpriteSkinMask : public RendererMask {
public:
    eng::Ref<eng::SpriteSkin> spriteSkin;
    eng::Ref<eng::SpriteRenderer> spriteRenderer;

    void Initialize() override;
    void LateUpdate() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    std::vector<eng::Vec3> vertexBuffer;
    bool isMeshReady = false;
};

}  // namespace scr
