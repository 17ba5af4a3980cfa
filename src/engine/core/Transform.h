// Transform: placement of a game object (position, rotation, scale) and its place in the
// hierarchy. Every GameObject owns exactly one; reach it with go->transform().
//
// Local values are relative to the parent; world values are derived. SetParent keeps the
// world placement by default (worldPositionStays = true), as editors do when dragging
// an object under another one.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Types.h"

namespace eng {

class GameObject;

class Transform : public Object {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return owner_; }

    // Local placement.
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p);
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s);

    // World placement.
    Vec3 position() const;
    void SetPosition(const Vec3& p);
    Quat rotation() const;
    void SetRotation(const Quat& q);
    Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
    // Scale as seen in the world (product of the chain; exact without skew).
    Vec3 lossyScale() const;

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const { return MultiplyPoint(localToWorldMatrix(), p); }
    Vec3 InverseTransformPoint(const Vec3& p) const { return MultiplyPoint(worldToLocalMatrix(), p); }
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Child by slash-separated path of names ("Panel/Button"); nullptr when absent.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* other) const;
    Transform* root();

    // Bumped on every change of this transform or any ancestor's; cheap change checks.
    uint64_t version() const;

private:
    friend class GameObject;
    friend class Engine;
    void Invalidate();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable Mat4 world_{1};
    mutable bool worldDirty_ = true;
    uint64_t version_ = 1;
};

}  // namespace eng
