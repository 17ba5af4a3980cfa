// Skeleton: the live pose of one skeleton instance (bones, slots, tint) over shared
// SkeletonData, and the geometry it produces.
//
//     eng::Skeleton sk(data);
//     animation->Apply(sk, t, true);      // or AnimationState::Apply
//     sk.UpdateWorldTransform();          // after changing bone locals, before geometry
//     sk.BuildGeometry(geometry);         // positions in skeleton space (= object local)
//
// `color` is the tint of the whole skeleton; the renderer multiplies every vertex colour
// by it (slot colour * tint), so setting color.a fades the skeleton.
// Traps: bone locals keep whatever the last Apply left; call SetToSetupPose before
// applying a new frame when animations key different bones (SkeletonAnimation does).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"

namespace eng {

struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;  // local pose
    Affine2 world;                                             // skeleton space
};

struct Slot {
    const SlotData* data = nullptr;
    int attachment = -1;  // index into data->attachments
    Rgba color{1, 1, 1, 1};
};

// Triangle soup of one frame, all slots in draw order.
struct SkeletonGeometry {
    std::vector<Vec3> positions;
    std::vector<Vec2> uvs;
    std::vector<Rgba> colors;  // slot colour * skeleton tint
    std::vector<int> triangles;
    void Clear();
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& dataPtr() const { return data_; }
    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }

    Bone* FindBone(const std::string& name);
    Slot* FindSlot(const std::string& name);
    // Shows attachment `name` in slot `slot` (empty name hides it). False if either is unknown.
    bool SetAttachment(const std::string& slot, const std::string& name);

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    // Recomputes every bone's world transform from the locals (parents come first).
    void UpdateWorldTransform();
    // Fills `out` from the current world transforms (clears it first).
    void BuildGeometry(SkeletonGeometry& out) const;

    Rgba color{1, 1, 1, 1};  // tint

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
};

}  // namespace eng
