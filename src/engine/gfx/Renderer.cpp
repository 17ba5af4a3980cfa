/*
 * Turns sprites and meshes into draws on the active render target. Enabled renderers sit in one
 * shared list, kept by the enable and disable hooks and the destructor. Render picks mesh, texture
 * and colour, and DrawMeshWith merges them with the material and property block. The draw is then
 * either recorded into a DrawList or run at once by the shader's kernel, whose returned rectangle
 * is marked dirty.
 */
#include "engine/gfx/Renderer.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/MaskedTexture.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"

namespace eng {

namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> list;
    return list;
}
int gNextOrder = 0;
}  // namespace

Bounds TransformBounds(const Bounds& local, const Mat4& m) {
    const Vec3 c = MultiplyPoint(m, local.center);
    Vec3 e(0);
    // Each new half extent sums the old ones weighted by absolute matrix entries, so the box still
    // encloses the rotated one. Turning extents (1, 1, 0) by 45 degrees about z gives about (1.41,
    // 1.41, 0).
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * local.extents[j];
    return {c, e};
}

Renderer::Renderer() : order_(gNextOrder++) {}
Renderer::~Renderer() {
    auto& l = Registry();
    // Covers a renderer destroyed while still listed; if it is already gone, nothing is erased.
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

const std::vector<Renderer*>& Renderer::All() { return Registry(); }

void Renderer::OnEnable() { Registry().push_back(this); }
void Renderer::OnDisable() {
    auto& l = Registry();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

bool Renderer::isVisible() const { return isActiveAndEnabled(); }

const std::shared_ptr<Material>& Renderer::sharedMaterialOrDefault() const {
    return material && material->shader() ? material : Material::DefaultSprite();
}

std::shared_ptr<Texture> Renderer::DisplayTexture(const std::shared_ptr<Texture>& source) {
    const auto* mask = block_.FindTexture(ShaderIds::MaskTex());
    // Baking needs a non-empty R8 mask and an RGBA8 source. Otherwise masked_ is dropped, which
    // tells DrawMeshWith to keep the material's own shader.
    if (!mask || !*mask || (*mask)->empty() || (*mask)->format() != TextureFormat::R8 || !source ||
        source->format() != TextureFormat::RGBA8) {
        masked_.reset();
        return source;
    }
    if (!masked_) masked_ = std::make_unique<MaskedTexture>();
    const auto& shown = masked_->Update(source, *mask);
    return shown ? std::static_pointer_cast<Texture>(shown) : source;
}

void Renderer::DrawMeshWith(const Mesh& mesh, const Mat4& model, const std::shared_ptr<Texture>& mainTex,
                            const Rgba& color) {
    RenderTexture* rt = RenderTexture::GetActive();
    if (!rt || mesh.triangles().empty()) return;
    const Material& mat = *sharedMaterialOrDefault();
    Shader* shader = mat.shader();
    // Shared by all renderers, so it is emptied first; otherwise a draw without a texture would
    // inherit the previous one's.
    static MaterialPropertyBlock overrides;
    overrides.Clear();
    // The three tints multiply per channel: material 0.5, no block colour (1) and renderer 0.5
    // give 0.25.
    overrides.SetVector(ShaderIds::Color(), mat.color() * block_.GetColor(ShaderIds::Color(), Rgba(1)) * color);
    // Must run before masked_ is tested below, since this call creates or drops it.
    std::shared_ptr<Texture> shown = DisplayTexture(mainTex);
    if (shown) overrides.SetTexture(ShaderIds::MainTex(), shown);
    if (masked_) {
        // The fade is baked into the shown texture: draw it unmasked.
        shader = shader->bakedMaskVariant();
        overrides.SetTexture(ShaderIds::MaskTex(), nullptr);
    }
    if (!shader->kernel()) return;
    if (DrawList* list = DrawList::RecordingInto(rt)) {
        list->AddDraw(mesh, model, mat, *shader, &block_, &overrides, Graphics::ViewProjection());
        return;
    }
    // Draws recorded earlier have to land before this one writes its texels directly, or the
    // stacking order would change.
    DrawList::FlushRecording();
    DrawCall call{mesh, model, mat, &block_, &overrides, *rt};
    rt->MarkDirty(shader->kernel()(call));
}

void Renderer::Reflect(FieldVisitor& f) {
    f.Field("sortingOrder", sortingOrder);
    f.Field("material", material);
}

Bounds SpriteRenderer::bounds() const {
    const Mat4& m = const_cast<SpriteRenderer*>(this)->transform().localToWorldMatrix();
    if (!sprite) return {MultiplyPoint(m, Vec3(0)), Vec3(0)};
    return TransformBounds(sprite->bounds(), m);
}

void SpriteRenderer::Render() {
    if (!sprite) return;
    // The mesh is rebuilt only when the sprite object or a flip changes. The weak pointer catches
    // a new sprite placed at a freed one's address, which the raw pointer alone would miss.
    if (meshSprite_.lock() != sprite || meshOf_ != sprite.get() || meshFlipX_ != flipX || meshFlipY_ != flipY) {
        meshSprite_ = sprite;
        meshOf_ = sprite.get();
        meshFlipX_ = flipX;
        meshFlipY_ = flipY;
        // Mirrors about the local origin: with flipX, (0.5, 1) becomes (-0.5, 1). One flip
        // reverses the winding, which is harmless because the rasterizer culls neither side.
        const Vec2 flip(flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f);
        std::vector<Vec3> v;
        v.reserve(sprite->vertices().size());
        for (Vec2 p : sprite->vertices()) v.push_back(Vec3(p * flip, 0));
        mesh_.Clear();
        mesh_.SetVertices(std::move(v));
        mesh_.SetUVs(0, sprite->uv());
        mesh_.SetTriangles(sprite->triangles(), 0);
    }
    DrawMeshWith(mesh_, transform().localToWorldMatrix(), sprite->texture(), color);
}

void SpriteRenderer::Reflect(FieldVisitor& f) {
    Renderer::Reflect(f);
    f.Field("sprite", sprite);
    f.Field("color", color);
    f.Field("flipX", flipX);
    f.Field("flipY", flipY);
}

Bounds MeshRenderer::bounds() const {
    const Mat4& m = const_cast<MeshRenderer*>(this)->transform().localToWorldMatrix();
    auto* filter = gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr;
    if (!filter || !filter->mesh) return {MultiplyPoint(m, Vec3(0)), Vec3(0)};
    return TransformBounds(filter->mesh->bounds(), m);
}

void MeshRenderer::Render() {
    auto* filter = gameObject()->GetComponent<MeshFilter>();
    if (!filter || !filter->mesh) return;
    // A main texture in the property block wins over the material's.
    std::shared_ptr<Texture> tex = propertyBlock().GetTexture(ShaderIds::MainTex());
    if (!tex) tex = sharedMaterialOrDefault()->mainTexture();
    DrawMeshWith(*filter->mesh, transform().localToWorldMatrix(), tex, color);
}

void MeshRenderer::Reflect(FieldVisitor& f) {
    Renderer::Reflect(f);
    f.Field("color", color);
}

}  // namespace eng
