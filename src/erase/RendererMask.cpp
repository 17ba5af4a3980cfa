/*
 * Records in a pooled texture, laid out in the renderer's uv space, where the brush has passed
 * over a renderer. Each kind's Initialize first lets the base take a target, then supplies the
 * mesh and gives the target to its renderer. UpdateMask combines that mesh, the stored matrix and
 * the brush texture, either through UpdateMaskRegion or by drawing the whole mesh with the
 * material. A mask whose setup failed has no target or no mesh, and UpdateMask then does nothing.
 */
#include "erase/RendererMask.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SpriteSkin.h"
#include "engine/core/Assert.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "erase/MaskPlan.h"
#include "erase/MaskUpdate.h"

namespace scr {

int RendererMask::shaderId_MvpMatrix = eng::Shader::PropertyToID("_MVPMatrix");
int RendererMask::shaderId_MaskTex = eng::Shader::PropertyToID("_MaskTex");

namespace {

// Sprite geometry as a mesh: 2D positions at z = 0, its triangles and uvs.
void FillFromSprite(eng::Mesh& m, const eng::Sprite& s, std::vector<eng::Vec3>* positions) {
    // Passed positions replace the sprite's own vertices but are still used with its triangles and
    // uvs, so they need the same count and order.
    std::vector<eng::Vec3> v;
    if (positions)
        v = *positions;
    else
        for (eng::Vec2 p : s.vertices()) v.emplace_back(p.x, p.y, 0);
    m.SetVertices(std::move(v));
    m.SetTriangles(s.triangles(), 0, false);
    m.SetUVs(0, s.uv());
    m.RecalculateBounds();
}

// Walks up the parents and puts each name in front, so an object Mud under Pic under Root reads
// "Root/Pic/Mud" in the log.
std::string PathOf(const eng::GameObject* go) {
    std::string p = go->name();
    for (const eng::Transform* t = go->transform().parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
    return p;
}

}  // namespace

bool RendererMask::HasValidSize() const {
    // Both ends are inclusive: 1 and kMaxTextureSize are accepted.
    return width > 0 && height > 0 && width <= eng::kMaxTextureSize && height <= eng::kMaxTextureSize;
}

void RendererMask::Initialize() {
    if (!HasValidSize()) {
        eng::Log::Error("RendererMask on \"", PathOf(gameObject()), "\": mask size ", width, " x ", height,
                        " is not within 1 .. ", eng::kMaxTextureSize, "; the mask stays off");
        // Drops the target of an earlier successful call too, so the derived Initialize stops at
        // its null check and the update and reset calls do nothing.
        maskTextureState.reset();
        return;
    }
    // The target may still hold the texels of a former mask, so ResetMask has to run before the
    // first update.
    maskTextureState = RenderTextureCache::Instance()->Get(width, height);
}

void RendererMask::GiveMaskTo(eng::Renderer* renderer) {
    if (!renderer || !maskTextureState) return;
    eng::MaterialPropertyBlock block;
    // The current block is read first so that the values already set on the renderer survive when
    // the block is written back.
    renderer->GetPropertyBlock(block);
    block.SetTexture(shaderId_MaskTex, maskTextureState->texture);
    renderer->SetPropertyBlock(block);
}

// The object's matrix applies first, then the view and projection. projectionViewMatrix is shared
// by all masks and starts as identity, so it must be set before this call.
void RendererMask::UpdateMatrix() { mvpMatrix = projectionViewMatrix * transform().localToWorldMatrix(); }

void RendererMask::UpdateMask() {
    if (!maskTextureState || !mesh || !uvSpaceMaskMaterial) return;
    if (transformChangedOvertime) UpdateMatrix();
    // Set at every update, because masks can share one material while each has its own matrix.
    uvSpaceMaskMaterial->SetMatrix(shaderId_MvpMatrix, mvpMatrix);
    eng::RenderTexture& target = *maskTextureState->texture;
    // The pool hands out one 8-bit channel only; another target here is a broken contract.
    ENG_ASSERT(target.format() == eng::TextureFormat::R8, "a mask target is one 8-bit channel (R8)");
    eng::Shader* const shader = uvSpaceMaskMaterial->shader();
    // By name: a lookup in the shader registry each frame would cost more than the check.
    if (updateMode == UpdateMode::Fast && shader && shader->name() == "uv-space-mask") {
        const auto brush = uvSpaceMaskMaterial->GetTexture(eng::ShaderIds::MainTex());
        // With a missing or empty brush nothing is marked, and the return below still skips the
        // full draw. The plan is null for kinds whose vertices change between frames.
        if (brush && !brush->empty()) UpdateMaskRegion(target, *mesh, mvpMatrix, *brush, brushStampRect, plan.get());
        return;
    }
    eng::ActiveTargetScope keep(&target);
    // The model matrix is identity because _MVPMatrix already holds the object's transform.
    if (uvSpaceMaskMaterial->SetPass(0)) eng::Graphics::DrawMeshNow(*mesh, eng::Mat4(1));
}

void RendererMask::ResetMask() {
    if (!maskTextureState) return;
    eng::ActiveTargetScope keep(maskTextureState->texture.get());
    // Clears colour only, as pool targets have no depth.
    eng::Graphics::ClearRenderTarget(false, true, eng::Clear());
}

void RendererMask::OnDestroy() {
    // The cache can die before this mask at shutdown. It releases its targets itself then, so
    // there is nothing to give back, and the flag is tested before Instance() is called.
    if (!RenderTextureCache::IsInstanceDestroyed() && maskTextureState)
        RenderTextureCache::Instance()->Free(maskTextureState);
}

void RendererMask::Reflect(eng::FieldVisitor& f) {
    f.Field("width", width);
    f.Field("height", height);
    // Runs on the values just read, so a bad size is refused with the template. Initialize tests
    // the size again because width and height are public and can be changed later.
    const auto check = [&f](const char* name, int v) {
        if (v <= 0) f.Reject(name, "a mask needs a positive size, got " + std::to_string(v));
        if (v > eng::kMaxTextureSize)
            f.Reject(name, "a mask is at most " + std::to_string(eng::kMaxTextureSize) + " texels wide and high, got " +
                               std::to_string(v));
    };
    check("width", width);
    check("height", height);
    f.Field("transformChangedOvertime", transformChangedOvertime);
    f.Field("uvSpaceMaskMaterial", uvSpaceMaskMaterial);
}

void SpriteRendererMask::Initialize() {
    RendererMask::Initialize();
    // No target means the base has already logged the bad size.
    if (!maskTextureState) return;
    auto* renderer = gameObject()->GetComponent<eng::SpriteRenderer>();
    if (!renderer || !renderer->sprite) {
        eng::Log::Error("SpriteRendererMask on \"", PathOf(gameObject()),
                        "\": ", renderer ? "the sprite renderer has no sprite" : "no sprite renderer on the object");
        // On a first setup the mesh is still null here, so UpdateMask returns early although a
        // target was taken.
        return;
    }
    mesh = std::make_shared<eng::Mesh>();
    FillFromSprite(*mesh, *renderer->sprite, nullptr);
    // Created once and kept when a later stage initialises the mask again, while the mesh above is
    // built anew each time.
    if (!plan) plan = std::make_shared<MaskPlan>();
    GiveMaskTo(renderer);
}

void SkeletonAnimationMask::Initialize() {
    RendererMask::Initialize();
    if (!maskTextureState) return;
    auto* filter = gameObject()->GetComponent<eng::MeshFilter>();
    auto* renderer = gameObject()->GetComponent<eng::MeshRenderer>();
    // The animation's mesh must already exist at this point, because the mask shares it instead of
    // building its own.
    if (!gameObject()->GetComponent<eng::SkeletonAnimation>() || !filter || !filter->mesh || !renderer) {
        eng::Log::Error("SkeletonAnimationMask on \"", PathOf(gameObject()),
                        "\": needs a SkeletonAnimation with its mesh holder and mesh renderer");
        return;
    }
    mesh = filter->mesh;  // the runtime refills this very mesh every frame
    GiveMaskTo(renderer);
}

void SpriteSkinMask::Initialize() {
    RendererMask::Initialize();
    if (!maskTextureState) return;
    if (!spriteRenderer || !spriteRenderer->sprite) {
        eng::Log::Error("SpriteSkinMask on \"", PathOf(gameObject()),
                        "\": ", spriteRenderer ? "the sprite renderer has no sprite" : "spriteRenderer is not set");
        return;
    }
    mesh = std::make_shared<eng::Mesh>();
    mesh->MarkDynamic();
    const eng::Sprite& sprite = *spriteRenderer->sprite;
    // One entry per uv, all at the origin until LateUpdate copies real positions. Until then every
    // triangle has zero area.
    vertexBuffer.assign(sprite.uv().size(), eng::Vec3(0));
    FillFromSprite(*mesh, sprite, &vertexBuffer);
    GiveMaskTo(spriteRenderer.get());
    // Set last, so LateUpdate stays idle unless a setup has completed.
    isMeshReady = true;
}

void SpriteSkinMask::LateUpdate() {
    if (!isMeshReady || !spriteSkin || !mesh) return;
    const auto& deformed = spriteSkin->GetDeformedVertexPositionData();
    // Copies only what both arrays hold, so the vertex count keeps matching the uvs: with 40
    // entries and 38 deformed positions, the last two keep their previous values.
    const size_t n = std::min(vertexBuffer.size(), deformed.size());
    std::copy(deformed.begin(), deformed.begin() + static_cast<std::ptrdiff_t>(n), vertexBuffer.begin());
    mesh->SetVertices(vertexBuffer);
}

void SpriteSkinMask::Reflect(eng::FieldVisitor& f) {
    RendererMask::Reflect(f);
    f.Field("spriteSkin", spriteSkin);
    f.Field("spriteRenderer", spriteRenderer);
}

}  // namespace scr
