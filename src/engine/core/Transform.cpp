/*
 * Stores placement relative to the parent and derives world values by walking up the parent chain.
 * Each setter ends in Invalidate, which marks the whole subtree dirty, and localToWorldMatrix
 * rebuilds a matrix only when it is next asked for. World setters convert to local values through
 * the parent and then use the local setters. Parent and child links are changed together, and root
 * objects leave their ordering to the owning GameObject.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace eng {
namespace {
uint64_t gVersionCounter = 1;
}

void Transform::Invalidate() {
    worldDirty_ = true;
    // The counter is shared by all transforms, so a new stamp is higher than every earlier one.
    // That lets version() take the maximum along the chain and still notice a change in any
    // ancestor.
    version_ = ++gVersionCounter;
    for (Transform* c : children_) c->Invalidate();
}

uint64_t Transform::version() const {
    uint64_t v = version_;
    for (Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
    return v;
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    Invalidate();
}
void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    Invalidate();
}
void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    Invalidate();
}

const Mat4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        const Mat4 local = TRS(localPosition_, localRotation_, localScale_);
        // The recursion refreshes dirty ancestors first. A clean matrix can be returned as it is,
        // because a change higher up would have marked this one dirty too.
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

void Transform::SetPosition(const Vec3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

Quat Transform::rotation() const {
    Quat q = localRotation_;
    // Combines the rotations themselves instead of extracting one from the matrix, so scale in the
    // chain does not enter the result.
    for (Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

void Transform::SetRotation(const Quat& q) { SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Refusing itself and its own descendants keeps the hierarchy free of cycles, which would make
    // the parent walks endless.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    // World values must be read before the links change, since they are derived from the old
    // parent chain.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    owner_->OnParentChanged();
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
        localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * wr : wr;
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // Divides out the new parent's scale: a world scale of 6 under a parent scaled by 2
        // becomes a local 3. On an axis where the parent's scale is 0, the world value is kept to
        // avoid dividing by zero.
        localScale_ =
            Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    Invalidate();
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return owner_->RootIndex();
    const auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        owner_->SetRootIndex(index);
        return;
    }
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // The index counts positions after removal. With four siblings, three remain here, so 3 or
    // more means last.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

// Any index past the end will do, as SetSiblingIndex clamps it.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty last part ends the search at the current match, so "Panel/" finds the same
        // child as "Panel". An empty part before a slash is looked up as a name.
        if (name.empty() && slash == std::string::npos) break;
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->name() == name) {
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // Still being at the start means the path was empty, which counts as not found.
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

// Starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == other) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

}  // namespace eng
