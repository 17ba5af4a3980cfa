// SpriteSkin: bends the sprite of the SpriteRenderer on the same object with bones
// (child transforms) and per-vertex weights (SpriteSkinData, content/anim/*.skin.json).
//
//     auto* skin = go->AddComponent<eng::SpriteSkin>();      // go has a SpriteRenderer
//     skin->skinData = eng::Assets::Load<eng::SpriteSkinData>("anim/flag.skin.json");
//     skin->Initialize();                                     // templates need not call it
//     ... move the bone objects; the picture follows.
//     const auto& pos = skin->GetDeformedVertexPositionData();  // object-local positions
//
// Timing (the trap): the deformation is computed once per frame after every LateUpdate,
// before drawing. A query therefore answers the deformation of the LAST COMPLETED frame
// (or the bind pose before the first), whatever the order of components; deformedFrame()
// says which frame that was. The bind pose is where the bones stand at Initialize.
// The skin gives the renderer sprites of its own (copies of its sprite, or a grid with a
// "grid" in the data) and bends those; the shared sprite asset is never changed. Two
// copies take turns, so renderer->sprite changes object every frame (same uvs and
// triangles); vertex order is that sprite's order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/SpriteSkinData.h"
#include "engine/core/Component.h"

namespace eng {

class Sprite;
class SpriteRenderer;
class Transform;

class SpriteSkin : public Component {
public:
    // Designer fields.
    std::shared_ptr<const SpriteSkinData> skinData;
    // Bones by reference; when empty they are found by the data's paths below this object.
    std::vector<Ref<Transform>> bones;

    // Binds to the current bone placement and the renderer's sprite. False (one error
    // line) when data, renderer, sprite or a bone is missing or the counts disagree.
    bool Initialize();
    bool valid() const { return valid_; }

    const std::vector<Vec3>& GetDeformedVertexPositionData() const { return positions_; }
    const std::vector<Vec4>& GetDeformedVertexTangentData() const { return tangents_; }
    int vertexCount() const { return static_cast<int>(positions_.size()); }
    // Time::frameCount of the frame the data belongs to; -1 for the bind pose.
    long deformedFrame() const { return deformedFrame_; }

    // Recomputes the deformation from the bones now (the end-of-frame pass calls it).
    void Deform();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Reflect(FieldVisitor& f) override;
    ~SpriteSkin() override;

private:
    Mat4 BoneToLocal(const Transform& bone) const;
    void PushToRenderer();

    bool valid_ = false;
    bool triedInit_ = false;
    Ref<SpriteRenderer> renderer_;
    std::shared_ptr<Sprite> sprites_[2];  // our own copies; the renderer shows one
    int shown_ = 0;
    std::shared_ptr<Sprite> sourceSprite_;  // the sprite it was copied from
    std::vector<Vec2> uv_;
    std::vector<uint16_t> triangles_;
    std::vector<Ref<Transform>> boneRefs_;
    std::vector<Mat4> bindInverse_, skin_;
    std::vector<Vec3> bind_, positions_;
    std::vector<Vec4> tangents_;
    std::vector<Vec2> flat_;
    long deformedFrame_ = -1;
};

}  // namespace eng
