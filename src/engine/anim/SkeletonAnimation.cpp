/*
 * Connects a Skeleton and an AnimationState to a game object's life cycle and writes the resulting
 * pose into its mesh. Update only advances the playing time, while LateUpdate poses the skeleton
 * and refills the mesh, so animation changes made during Update show in the same frame. The
 * skeleton, state and mesh are built together by Initialize, either at Awake or on first use. The
 * registration function at the end makes the loaders and components of this folder available to
 * the content layer.
 */
#include "engine/anim/SkeletonAnimation.h"

#include "engine/anim/SpriteSkin.h"
#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"

namespace eng {

bool SkeletonAnimation::Initialize() {
    // Set before anything can fail, so missing data is logged once and not on each LateUpdate.
    // After a failure, only an explicit Initialize call tries again.
    triedInit_ = true;
    // Rebuilding destroys the old skeleton and state, so pointers obtained earlier from skeleton()
    // or state() become invalid.
    skeleton_.reset();
    state_.reset();
    if (!skeletonDataAsset) {
        Log::Error("SkeletonAnimation on ", gameObject() ? gameObject()->name() : std::string("?"),
                   ": no skeleton data");
        return false;
    }
    skeleton_ = std::make_unique<Skeleton>(skeletonDataAsset);
    // The tint is copied only here; later changes to the `color` field have no effect until the
    // next Initialize.
    skeleton_->color = color;
    state_ = std::make_unique<AnimationState>(skeletonDataAsset);
    if (!animationName.empty()) state_->SetAnimation(0, animationName, loop);

    atlas_.reset();
    if (!skeletonDataAsset->atlasImage.empty())
        atlas_ = Assets::Load<Texture2D>(skeletonDataAsset->atlasImage);  // logs when missing

    GameObject* go = gameObject();
    auto* filter = go->GetComponent<MeshFilter>();
    if (!filter) filter = go->AddComponent<MeshFilter>();
    // An existing mesh is reused, so others holding its pointer keep seeing this component's
    // output.
    if (!filter->mesh) filter->mesh = std::make_shared<Mesh>();
    filter->mesh->MarkDynamic();
    auto* renderer = go->GetComponent<MeshRenderer>();
    if (!renderer) renderer = go->AddComponent<MeshRenderer>();
    static const int mainTex = Shader::PropertyToID("_MainTex");
    MaterialPropertyBlock block;
    renderer->GetPropertyBlock(block);
    block.SetTexture(mainTex,
                     atlas_ ? std::shared_ptr<Texture>(atlas_) : std::shared_ptr<Texture>(Texture2D::WhiteTexture()));
    renderer->SetPropertyBlock(block);

    // Fills the mesh now, so it holds a pose before the first LateUpdate.
    UpdateMesh();
    return true;
}

bool SkeletonAnimation::EnsureInitialized() {
    if (!skeleton_ && !triedInit_) Initialize();
    return skeleton_ != nullptr;
}

Skeleton* SkeletonAnimation::skeleton() { return EnsureInitialized() ? skeleton_.get() : nullptr; }

AnimationState* SkeletonAnimation::state() { return EnsureInitialized() ? state_.get() : nullptr; }

// Unlike skeleton() and state(), this doesn't initialise anything, so it can return null before
// Initialize has run.
std::shared_ptr<Mesh> SkeletonAnimation::mesh() const {
    auto* filter = gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr;
    return filter ? filter->mesh : nullptr;
}

void SkeletonAnimation::UpdateMesh() {
    if (!skeleton_) return;
    auto* filter = gameObject()->GetComponent<MeshFilter>();
    if (!filter) return;
    if (!filter->mesh) filter->mesh = std::make_shared<Mesh>();  // someone dropped it: keep drawing
    // The order matters: Apply blends from the current locals and changes only what is keyed,
    // world transforms are computed from those locals, and the geometry is built from the world
    // transforms.
    skeleton_->SetToSetupPose();
    state_->Apply(*skeleton_);
    skeleton_->UpdateWorldTransform();
    skeleton_->BuildGeometry(geometry_);
    // Swap buffers with the mesh: no copy, and the old buffers are reused next frame.
    Mesh& m = *filter->mesh;
    std::swap(m.MutableVertices(), geometry_.positions);
    std::swap(m.MutableUV(), geometry_.uvs);
    std::swap(m.MutableColors(), geometry_.colors);
    std::swap(m.MutableTriangles(), geometry_.triangles);
    // Must follow the swap, so the bounds describe the new positions.
    m.RecalculateBounds();
    m.Touch();
}

void SkeletonAnimation::Awake() {
    // Without data this does nothing and leaves triedInit_ unset, so data assigned after Awake is
    // still picked up by LateUpdate.
    if (skeletonDataAsset && !skeleton_) Initialize();
}

void SkeletonAnimation::Update() {
    // Reads state_ directly, so it never triggers initialisation. This timeScale multiplies with
    // the state's own and with each entry's.
    if (state_) state_->Update(Time::deltaTime * timeScale);
}

void SkeletonAnimation::LateUpdate() {
    if (EnsureInitialized()) UpdateMesh();
}

void SkeletonAnimation::Reflect(FieldVisitor& f) {
    f.Field("skeletonDataAsset", skeletonDataAsset);
    f.Field("animationName", animationName);
    f.Field("loop", loop);
    f.Field("timeScale", timeScale);
    f.Field("color", color);
}

void RegisterAnimModule() {
    static bool done = false;
    if (done) return;
    done = true;
    Assets::RegisterLoader<SkeletonData>(
        [](const std::string& file, std::string& err) -> std::shared_ptr<SkeletonData> {
            auto d = SkeletonData::Load(file, &err);
            // Load returns a pointer to const but the loader's signature needs a non-const one;
            // the cast shares the same object.
            return std::const_pointer_cast<SkeletonData>(d);
        });
    Assets::RegisterLoader<SpriteSkinData>(
        [](const std::string& file, std::string& err) -> std::shared_ptr<SpriteSkinData> {
            auto d = SpriteSkinData::Load(file, &err);
            return std::const_pointer_cast<SpriteSkinData>(d);
        });
    ComponentRegistry::Register<SkeletonAnimation>("SkeletonAnimation");
    ComponentRegistry::Register<SpriteSkin>("SpriteSkin");
}

}  // namespace eng
