// Renderers: components the frame renderer draws. SpriteRenderer shows a Sprite;
// MeshFilter holds a Mesh that the MeshRenderer on the same object draws.
//
// All draw in order of sortingOrder (lower first), then farther from the camera first,
// then in order of creation. A renderer's property block (GetPropertyBlock /
// SetPropertyBlock) holds per-renderer values that win over its material's.
// Masks: when the block holds "_MaskTex" (an R8 texture laid out in the renderer's own
// texture coordinates) the renderer shows its texture faded by it: 0 as without mask,
// 1 gone. The faded copy is refreshed only where mask or texture changed.
// bounds() is the world-space box of the geometry under the object's transform.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Sprite.h"

namespace eng {

class RenderTexture;
class MaskedTexture;

class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    int sortingOrder = 0;
    // Null: the standard sprite material.
    std::shared_ptr<Material> material;

    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    void SetPropertyBlock(const MaterialPropertyBlock& b) { block_ = b; }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }
    bool HasPropertyBlock() const { return !block_.isEmpty(); }

    virtual Bounds bounds() const = 0;
    bool isVisible() const;  // active, enabled, with something to draw

    // Frame renderer internals: draw into the active target with the current camera.
    // Inside a frame the draw is recorded and runs once every renderer has had its turn
    // (DrawList.h): what it points at must not change before then.
    virtual void Render() = 0;
    const std::shared_ptr<Material>& sharedMaterialOrDefault() const;
    // The faded copy of `source` when the block holds a mask, else `source` itself.
    std::shared_ptr<Texture> DisplayTexture(const std::shared_ptr<Texture>& source);
    const MaskedTexture* maskedTexture() const { return masked_.get(); }
    int creationOrder() const { return order_; }

    // Renderers that are active and enabled, in order of enabling.
    static const std::vector<Renderer*>& All();

    void OnEnable() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& f) override;

protected:
    void DrawMeshWith(const Mesh& mesh, const Mat4& model, const std::shared_ptr<Texture>& mainTex, const Rgba& color);

private:
    MaterialPropertyBlock block_;
    std::unique_ptr<MaskedTexture> masked_;
    int order_;
};

class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Rgba color{1, 1, 1, 1};
    bool flipX = false, flipY = false;

    Bounds bounds() const override;
    void Render() override;
    void Reflect(FieldVisitor& f) override;

private:
    Mesh mesh_;
    const Sprite* meshOf_ = nullptr;
    bool meshFlipX_ = false, meshFlipY_ = false;
    std::weak_ptr<Sprite> meshSprite_;
};

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public Renderer {
public:
    // Multiplies the material colour (the skeletal tint goes through here or vertex colours).
    Rgba color{1, 1, 1, 1};
    Bounds bounds() const override;
    void Render() override;
    void Reflect(FieldVisitor& f) override;
};

// World box of a local box under a matrix.
Bounds TransformBounds(const Bounds& local, const Mat4& m);

}  // namespace eng
