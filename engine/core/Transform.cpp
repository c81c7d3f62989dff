/*
 * Keeps position, rotation and scale relative to the parent and derives world values by walking up
 * the parent chain on each call, with nothing cached. World setters convert into the parent's
 * space before storing. A child's parent_ and its parent's children_ list must agree, which
 * SetParent ensures by changing both.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
    const Vec3 toTarget = target - current;
    const float distance = glm::length(toTarget);
    // With a step of 3, 0 towards 10 gives 3, and 9 towards 10 lands exactly on 10. The zero test
    // matters for a negative step, which would otherwise divide by zero.
    if (distance <= maxDistanceDelta || distance == 0.f) return target;
    return current + toTarget / distance * maxDistanceDelta;
}

Quat QuatFromEuler(const Vec3& d) {
    Vec3 r = glm::radians(d);
    // Z first, then X, then Y: q = qy * qx * qz.
    Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

Vec3 EulerFromQuat(const Quat& q) {
    Mat4 m = glm::mat4_cast(glm::normalize(q));
    float x = 0, y = 0, z = 0;
    // The same Y, X, Z order as QuatFromEuler, so the angles convert back to the same rotation,
    // though they may differ from those first given.
    glm::extractEulerAngleYXZ(m, y, x, z);
    Vec3 e = glm::degrees(Vec3(x, y, z));
    // Brings each angle into 0 up to but not including 360: -90 becomes 270. A tiny negative can
    // round to exactly 360 in the first loop, and the second makes it 0.
    for (int i = 0; i < 3; ++i) {
        while (e[i] < 0.f) e[i] += 360.f;
        while (e[i] >= 360.f) e[i] -= 360.f;
    }
    return e;
}

Mat4 Transform::localToWorldMatrix() const {
    // Applied right to left: scale, then rotation, then translation.
    Mat4 local = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.f), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vec3 Transform::position() const {
    return parent_ ? Vec3(parent_->localToWorldMatrix() * Vec4(localPosition_, 1.f)) : localPosition_;
}

void Transform::SetPosition(const Vec3& p) {
    ++changeCount_;
    // Under an unrotated, unscaled parent at x = 10, a world x of 12 is stored as 2.
    localPosition_ = parent_ ? Vec3(parent_->worldToLocalMatrix() * Vec4(p, 1.f)) : p;
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(const Quat& q) {
    ++changeCount_;
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.f)); }

Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1.f)); }

// Multiplying on the right turns about the transform's own axes, not the parent's.
void Transform::Rotate(const Vec3& e) { SetLocalRotation(localRotation_ * QuatFromEuler(e)); }

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - position();
    // A target this close gives no usable direction to normalize.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // The chain walks in this file would never end on a cycle.
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    ++changeCount_;
    // Read before relinking, since world values depend on the old parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
        // World scale 6 under a parent of scale 2 becomes 3; a zero parent scale cannot be divided
        // by, so the world value is stored as it is.
        for (int i = 0; i < 3; ++i) localScale_[i] = ps[i] != 0.f ? ws[i] / ps[i] : ws[i];
    }
    if (auto* w = World::currentOrNull()) w->OnActiveChanged(gameObject());
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // Clamped after the removal, so the index is the final place: in A, B, C, moving A to 5 gives
    // B, C, A.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

// Walks names such as "Arm/Hand" one level at a time. The first match at a level is final, so a
// second child named "Arm" is not tried. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (!c->gameObject().destroyPending() && c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

}  // namespace engine
