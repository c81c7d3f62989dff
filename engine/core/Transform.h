#pragma once
// Position, rotation and scale of a GameObject, and its place in the
// hierarchy. World values are computed from the parent chain on demand.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Euler angles in degrees, applied Z, then X, then Y (the usual engine order).
Quat QuatFromEuler(const Vec3& degrees);
Vec3 EulerFromQuat(const Quat& q);
inline Quat QuatIdentity() { return Quat(1.f, 0.f, 0.f, 0.f); }
// `current` moved straight towards `target` by at most maxDistanceDelta; the
// target itself once it is that close or closer.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);

class Transform : public Component {
public:
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        ++changeCount_;
    }
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        ++changeCount_;
    }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        ++changeCount_;
    }
    Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) {
        localRotation_ = QuatFromEuler(e);
        ++changeCount_;
    }

    Vec3 position() const;
    void SetPosition(const Vec3& p);
    Quat rotation() const;
    void SetRotation(const Quat& q);
    Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(QuatFromEuler(e)); }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }

    void Translate(const Vec3& d) { SetPosition(position() + d); }
    void Rotate(const Vec3& eulerDegrees);  // in local space
    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));

    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world pose; false keeps the local values.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
    const std::vector<Transform*>& children() const { return children_; }
    // Room for this many children without growing the list (storage only).
    void ReserveChildren(int count) { children_.reserve(static_cast<size_t>(count > 0 ? count : 0)); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // Last among its parent's children (drawn last in a canvas).
    void SetAsLastSibling() {
        if (parent_) SetSiblingIndex(parent_->childCount() - 1);
    }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // "a/b/c": a path of direct children by name; nullptr when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;

    // Bumped by every pose or parent change of any transform, so caches of
    // world poses (physics) can skip their scan when nothing moved.
    static uint64_t changeCount() { return changeCount_; }

private:
    inline static uint64_t changeCount_ = 0;
    friend class GameObject;
    friend class World;
    Vec3 localPosition_{0.f};
    Quat localRotation_ = QuatIdentity();
    Vec3 localScale_{1.f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
