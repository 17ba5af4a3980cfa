/*
 * Turns a pose into triangles. A Skeleton keeps its own bone and slot values in arrays that run
 * parallel to those of the shared, read-only SkeletonData. Data flows one way: local bone values
 * are set from the setup pose and changed by animations, UpdateWorldTransform chains them from
 * parent to child, and BuildGeometry places the attachments with the resulting world transforms.
 * Skipping the middle step yields geometry of the previous pose.
 */
#include "engine/anim/Skeleton.h"

namespace eng {

// The product applies o first and then this transform, which is why world transforms are written
// parent * local.
Affine2 Affine2::operator*(const Affine2& o) const {
    Affine2 r;
    r.a = a * o.a + b * o.c;
    r.b = a * o.b + b * o.d;
    r.c = c * o.a + d * o.c;
    r.d = c * o.b + d * o.d;
    r.x = a * o.x + b * o.y + x;
    r.y = c * o.x + d * o.y + y;
    return r;
}

Affine2 Affine2::Inverse() const {
    const float det = a * d - b * c;
    // A bone scaled to zero has no inverse; map everything to its origin instead of NaNs.
    if (std::abs(det) < 1e-12f) return Affine2{0, 0, 0, 0, -x, -y};
    const float inv = 1.0f / det;
    Affine2 r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The offset is the old one sent through the inverted matrix and negated. For scale 2 and x =
    // 6 the inverse has scale 0.5 and x = -3, so 8 maps back to 1.
    r.x = -(r.a * x + r.b * y);
    r.y = -(r.c * x + r.d * y);
    return r;
}

// Scales first, then rotates, then moves. With 90 degrees and sx = 2 the local x axis becomes (0,
// 2).
Affine2 Affine2::FromTRS(float tx, float ty, float degrees, float sx, float sy) {
    const float rad = degrees * kDeg2Rad;
    const float cs = std::cos(rad), sn = std::sin(rad);
    return Affine2{cs * sx, -sn * sy, sn * sx, cs * sy, tx, ty};
}

// The first match wins when names repeat; -1 means not found.
int SlotData::FindAttachment(const std::string& n) const {
    for (size_t i = 0; i < attachments.size(); ++i)
        if (attachments[i].name == n) return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindBone(const std::string& n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindSlot(const std::string& n) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == n) return static_cast<int>(i);
    return -1;
}

const Animation* SkeletonData::FindAnimation(const std::string& n) const {
    for (const Animation& a : animations)
        if (a.name == n) return &a;
    return nullptr;
}

void SkeletonGeometry::Clear() {
    positions.clear();
    uvs.clear();
    colors.clear();
    triangles.clear();
}

// The data must not be null. Bones and slots keep raw pointers into it, and data_ holds it alive
// for them. The setup pose and world transforms are computed at once, so geometry can be built
// straight away.
Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    bones_.resize(data_->bones.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        bones_[i].data = &data_->bones[i];
        bones_[i].parent = data_->bones[i].parent;
    }
    slots_.resize(data_->slots.size());
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots[i];
    SetToSetupPose();
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(const std::string& name) {
    const int i = data_->FindBone(name);
    return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}

Slot* Skeleton::FindSlot(const std::string& name) {
    const int i = data_->FindSlot(name);
    return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}

bool Skeleton::SetAttachment(const std::string& slot, const std::string& name) {
    Slot* s = FindSlot(slot);
    if (!s) return false;
    if (name.empty()) {
        s->attachment = -1;
        return true;
    }
    const int a = s->data->FindAttachment(name);
    // An unknown attachment leaves the slot showing what it showed before.
    if (a < 0) return false;
    s->attachment = a;
    return true;
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& b : bones_) {
        b.x = b.data->x;
        b.y = b.data->y;
        b.rotation = b.data->rotation;
        b.scaleX = b.data->scaleX;
        b.scaleY = b.data->scaleY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    for (Slot& s : slots_) {
        s.attachment = s.data->setupAttachment;
        s.color = s.data->color;
    }
}

// One pass is enough only because parents precede their children; otherwise a child would read its
// parent's old world transform. A child at local (5, 0) under a root at (10, 0) turned by 90
// degrees lands at (10, 5).
void Skeleton::UpdateWorldTransform() {
    for (Bone& b : bones_) {
        const Affine2 local = Affine2::FromTRS(b.x, b.y, b.rotation, b.scaleX, b.scaleY);
        b.world = b.parent < 0 ? local : bones_[static_cast<size_t>(b.parent)].world * local;
    }
}

void Skeleton::BuildGeometry(SkeletonGeometry& out) const {
    out.Clear();
    for (const Slot& slot : slots_) {
        if (slot.attachment < 0) continue;
        const AttachmentData& a = slot.data->attachments[static_cast<size_t>(slot.attachment)];
        const Rgba tint = slot.color * color;
        // Attachment indices count from 0, so they are shifted by the vertices already written: a
        // second region uses 4, 5, 6, 6, 7, 4.
        const int base = static_cast<int>(out.positions.size());
        if (a.type == AttachmentData::Type::Region) {
            // A region follows its slot's bone rigidly, while a mesh ignores that bone and uses
            // the ones listed per vertex.
            const Affine2& w = bones_[static_cast<size_t>(slot.data->bone)].world;
            for (size_t k = 0; k < 4; ++k) {
                out.positions.push_back(Vec3(w.Apply(a.corners[k]), 0));
                out.uvs.push_back(a.cornerUvs[k]);
                out.colors.push_back(tint);
            }
            for (int i : {0, 1, 2, 2, 3, 0}) out.triangles.push_back(base + i);
        } else {
            for (const MeshVertexData& v : a.vertices) {
                // Each bone places the vertex from its own offset, and the weights mix the
                // results: x = 4 at weight 0.75 and x = 8 at 0.25 give 5. Weights must sum to 1,
                // or the point is scaled about the skeleton's origin.
                Vec2 p(0);
                for (size_t k = 0; k < v.bones.size(); ++k)
                    p += bones_[static_cast<size_t>(v.bones[k])].world.Apply(v.offsets[k]) * v.weights[k];
                out.positions.push_back(Vec3(p, 0));
                out.uvs.push_back(v.uv);
                out.colors.push_back(tint);
            }
            for (int i : a.triangles) out.triangles.push_back(base + i);
        }
    }
}

}  // namespace eng
