/*
 * Resolves the bones the clips name to transforms once, in Awake, then poses them every
 * LateUpdate. Each frame Target fills target_ and hipsTarget_ for the animator's state, and
 * LateUpdate writes a blend from the captured start pose towards them. joints_, names_ and target_
 * are parallel and share one index, so an entry added to one must be added to all.
 */
#include "engine/anim/ProceduralPose.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {

constexpr float kTwoPi = 6.28318531f;

Transform* FindDeep(Transform& at, const std::string& name) {
    if (at.gameObject().name() == name) return &at;
    for (Transform* child : at.children())
        if (Transform* found = FindDeep(*child, name)) return found;
    return nullptr;
}

}  // namespace

ProceduralPose::Joint* ProceduralPose::JointOf(const std::string& bone) {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == bone) return &joints_[i];
    return nullptr;
}

void ProceduralPose::Awake() {
    joints_.clear();
    names_.clear();
    auto resolve = [&](const std::string& name) -> Transform* {
        if (Animator* a = animator.get())
            if (Transform* t = a->GetBoneTransform(name)) return t;
        // The animator's own bone table wins; the search by object name below this transform
        // covers bones it does not list.
        return FindDeep(transform(), name);
    };
    for (const PoseClip& clip : clips)
        for (const PoseBone& b : clip.bones) {
            // A bone used by several clips gets a single joint, so its rest rotation is captured
            // once.
            if (JointOf(b.bone)) continue;
            Transform* t = resolve(b.bone);
            if (!t) continue;
            names_.push_back(b.bone);
            joints_.push_back({t, t->localRotation(), t->localRotation()});
        }
    target_.assign(joints_.size(), QuatIdentity());
    if (Transform* h = resolve(hipsBone)) {
        hips_ = h;
        hipsRest_ = hipsFrom_ = hipsTarget_ = h->localPosition();
    }
    awake_ = true;
}

const PoseClip* ProceduralPose::FindClip(const std::string& state) const {
    for (const PoseClip& c : clips)
        if (c.state == state) return &c;
    return nullptr;
}

void ProceduralPose::Target(const PoseClip* clip, float t) {
    // Starting from rest brings back bones that the previous clip moved and this one leaves out.
    for (size_t i = 0; i < joints_.size(); ++i) target_[i] = joints_[i].rest;
    hipsTarget_ = hipsRest_;
    if (!clip) return;
    const float cycle = clip->cycles * t;
    for (const PoseBone& b : clip->bones) {
        Joint* j = JointOf(b.bone);
        if (!j) continue;
        // With cycles 2, t 0.125 and phase 0 the sine's argument is a quarter turn, so the bone
        // stands at base + swing.
        const Vec3 euler = b.base + b.swing * std::sin(kTwoPi * (cycle + b.phase));
        target_[static_cast<size_t>(j - joints_.data())] = j->rest * QuatFromEuler(euler);
    }
    hipsTarget_ = hipsRest_ + clip->hipsOffset + Vec3(0.f, clip->hipsBob * std::abs(std::sin(kTwoPi * cycle)), 0.f);
}

void ProceduralPose::LateUpdate() {
    Animator* a = animator.get();
    if (!a || !awake_) return;
    const std::string& state = a->currentState(0);
    // The start pose is read before this frame's rotations are written, otherwise the blend would
    // begin from the new state's pose.
    if (state != posedState_) {
        for (Joint& j : joints_)
            if (Transform* t = j.transform.get()) j.from = t->localRotation();
        if (Transform* h = hips_.get()) hipsFrom_ = h->localPosition();
        posedState_ = state;
    }
    Target(FindClip(state), a->normalizedTime(0));
    // At weight 1 the start pose drops out; at 0.25, hips going from height 1.0 to 1.4 are placed
    // at 1.1.
    const float w = a->isInTransition(0) ? a->transitionProgress(0) : 1.f;
    for (size_t i = 0; i < joints_.size(); ++i)
        if (Transform* t = joints_[i].transform.get()) t->SetLocalRotation(glm::slerp(joints_[i].from, target_[i], w));
    if (Transform* h = hips_.get()) h->SetLocalPosition(hipsFrom_ + (hipsTarget_ - hipsFrom_) * w);
}

}  // namespace engine
