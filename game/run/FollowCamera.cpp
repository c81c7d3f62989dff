/*
 * Keeps the camera at an offset from its target and switches between two views. LateUpdate asks
 * CurrentOffset for the offset of the current view and slide, then moves the transform towards the
 * resulting point. toggleFirstPersion flips the view flag and the things that go with it: icon,
 * runner mesh and smoothing speed. SmoothCameraTransition writes thirdPersonOffset while
 * LateUpdate reads it, so a running ease reaches the position through the normal follow step.
 */
#include "game/run/FollowCamera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"
#include "engine/core/Time.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/effects/AudioManager.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"

namespace game {
namespace {

engine::Operations::Json ToJson(const engine::Vec3& v) { return engine::Operations::Json::array({v.x, v.y, v.z}); }

void SetIconAlpha(engine::Image* icon, float alpha) {
    if (!icon) return;
    icon->color.a = alpha;
}

}  // namespace

void FollowCamera::Awake() {
    registered_ = true;
    // Both callbacks hold a raw this, so OnDestroy has to remove them before the component is
    // gone.
    engine::Operations::Register("FollowCamera.toggleFirstPersion", [this](const auto& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        toggleFirstPersion();
        return true;
    });
    engine::Operations::RegisterSection("camera", [this] {
        const engine::Transform& t = transform();
        return engine::Operations::Json{
            {"position", ToJson(t.position())},
            {"rotation", ToJson(t.eulerAngles())},
            {"isFirstPerson", isFirstPerson},
            {"smoothSpeed", smoothSpeed},
            {"thirdPersonOffset", ToJson(thirdPersonOffset)},
            {"firstPersonOffset", ToJson(firstPersonOffset)},
            {"firstPersonSlideOffset", ToJson(firstPersonSlideOffset)},
        };
    });
}

void FollowCamera::OnDestroy() {
    if (!registered_) return;
    engine::Operations::Unregister("FollowCamera.toggleFirstPersion");
    engine::Operations::UnregisterSection("camera");
}

void FollowCamera::Start() {
    RefHolder* context = RefHolder::Instance();
    engine::GameObject* model = context ? context->playerModel.get() : nullptr;
    if (model) playerMesh = model->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
}

engine::Vec3 FollowCamera::CurrentOffset() const {
    if (!isFirstPerson) return thirdPersonOffset;
    // Without a playerMovement the runner counts as not sliding.
    bool sliding = playerMovement && playerMovement->isSliding;
    return sliding ? firstPersonSlideOffset : firstPersonOffset;
}

void FollowCamera::LateUpdate() {
    if (!target) return;
    desiredPosition_ = target->position() + CurrentOffset();
    engine::Vec3 p = transform().position();
    // The share of the remaining gap closed this frame: at speed 10 a 0.016 s frame closes 16
    // percent. The cap at 1 makes frames of 0.1 s or longer land on the point instead of
    // overshooting it.
    float f = std::min(1.f, smoothSpeed * engine::Time::deltaTime());
    p.x += (desiredPosition_.x - p.x) * f;
    p.y += (desiredPosition_.y - p.y) * f;
    // Copied, not smoothed, so forward speed opens no lag behind the runner.
    p.z = desiredPosition_.z;
    transform().SetPosition(p);
}

void FollowCamera::toggleFirstPersion() {
    if (auto* audio = AudioManager::Instance()) audio->PlayClick1();
    isFirstPerson = !isFirstPerson;
    if (isFirstPerson) {
        if (cam) cam->transform().SetRotation(engine::QuatFromEuler(engine::Vec3(kFirstPersonPitch, 0.f, 0.f)));
        SetIconAlpha(CameraIcon.get(), 0.35f);
        if (playerMesh) playerMesh->SetEnabled(false);
        // Twice the third-person value: a 0.016 s frame now closes 32 percent of the gap. Either
        // branch overwrites a speed set elsewhere.
        smoothSpeed = 20.f;
    } else {
        // The camera's pitch is left as it is until the state ease turns it.
        SetIconAlpha(CameraIcon.get(), 1.f);
        if (playerMesh) playerMesh->SetEnabled(true);
        smoothSpeed = 10.f;
    }
}

engine::Routine FollowCamera::SmoothCameraTransition(engine::Ref<engine::Transform> camera,
                                                     engine::Ref<FollowCamera> follow,
                                                     engine::Quat targetRotation, engine::Vec3 targetOffset,
                                                     float duration) {
    if (!camera || !follow) co_return;
    const engine::Quat fromRotation = camera->rotation();
    const engine::Vec3 fromOffset = follow->thirdPersonOffset;
    float t = 0.f;
    while (t < duration) {
        t += engine::Time::deltaTime();
        // With duration 1, a first frame of 0.25 s gives s = 0.25, which the next line eases to
        // 0.0625 * 2.5 = 0.156.
        float s = std::clamp(t / duration, 0.f, 1.f);
        s = s * s * (3.f - 2.f * s);
        camera->SetRotation(glm::slerp(fromRotation, targetRotation, s));
        follow->thirdPersonOffset = glm::mix(fromOffset, targetOffset, s);
        co_await engine::NextFrame();
        // Either object may have been destroyed during the wait, so both are tested again before
        // use.
        if (!camera || !follow) co_return;
    }
    // A duration of zero or less skips the loop, and its division, and jumps straight here.
    camera->SetRotation(targetRotation);
    follow->thirdPersonOffset = targetOffset;
}

}  // namespace game
