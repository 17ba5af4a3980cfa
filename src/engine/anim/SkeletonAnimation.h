// SkeletonAnimation: plays a skeleton on a game object and turns its pose into the
// object's mesh every frame.
//
// The object's MeshFilter holds ONE Mesh that this component refills in place each frame
// (LateUpdate: after every Update, before drawing); its MeshRenderer draws it with the
// skeleton's atlas as "_MainTex" (set in the renderer's property block, so other block
// values such as a mask survive). Missing MeshFilter / MeshRenderer are added. Positions
// are in the object's local space, uvs are the attachments' atlas coordinates, vertex
// colours are slot colour * tint. Whoever keeps the mesh pointer (an erasing mask) sees
// every frame's pose.
//
//     auto* sa = go->AddComponent<eng::SkeletonAnimation>();
//     sa->skeletonDataAsset = eng::Assets::Load<eng::SkeletonData>("anim/flower.skeleton.json");
//     sa->animationName = "idle";
//     sa->Initialize();                                  // templates need not call it
//     sa->state()->SetAnimation(0, "win", false);
//     sa->state()->AddAnimation(0, "idle", true, 0);
//     sa->skeleton()->color.a = 0.5f;                    // tint, applied from this frame on
//
// Traps: each frame starts from the setup pose, so bone or attachment changes made by
// hand last one frame only; change the tint (skeleton()->color) instead of the
// MeshRenderer colour when a fade should follow this component. Without data the
// component logs once and draws nothing.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Component.h"

namespace eng {

class Mesh;
class MeshFilter;
class MeshRenderer;
class Texture2D;

class SkeletonAnimation : public Component {
public:
    // Designer fields.
    std::shared_ptr<const SkeletonData> skeletonDataAsset;
    std::string animationName;  // played on track 0 at initialisation ("" = setup pose)
    bool loop = true;
    float timeScale = 1;
    Rgba color{1, 1, 1, 1};  // initial tint

    // Builds skeleton, state and mesh from the fields (again when called again). False
    // when there is no data. Runs by itself at Awake and on first use.
    bool Initialize();
    bool valid() const { return skeleton_ != nullptr; }

    // Null when there is no data.
    Skeleton* skeleton();
    AnimationState* state();
    // The mesh this component fills (the one the MeshFilter holds).
    std::shared_ptr<Mesh> mesh() const;

    // Poses the skeleton from the current state and refills the mesh now.
    void UpdateMesh();

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void Reflect(FieldVisitor& f) override;

private:
    bool EnsureInitialized();

    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    std::shared_ptr<Texture2D> atlas_;
    SkeletonGeometry geometry_;
    bool triedInit_ = false;
};

// Registers the asset loaders (.skeleton.json, .skin.json) and the components
// (SkeletonAnimation, SpriteSkin) with the content layer. Call once at start-up, after
// eng::gfx::Init(); calling again does nothing.
void RegisterAnimModule();

}  // namespace eng
