/*
 * Runs two routines over shared state: one draws a turn and writes the targets and timings, the
 * other moves the current strengths towards those targets each frame and publishes them. The turn
 * loop never touches the current values, so a new draw changes where the bend is heading without a
 * jump. The static helpers at the end let other components read the same current strengths, so
 * their offsets follow the bend the shaders were given.
 */
#include "game/track/CurveShaderController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Shader.h"
#include "game/run/RefHolder.h"

namespace game {

void CurveShaderController::Awake() {
    // A controller that fails to claim the slot keeps registered_ false, so its OnDestroy leaves
    // the holder's section and claim alone.
    if (!instance_.Claim(*this)) return;
    registered_ = true;
    engine::Operations::RegisterSection("curve", [this] {
        return engine::Operations::Json{
            {"currentSide", currentSide},   {"currentBack", currentBack},
            {"targetSide", targetSide},     {"targetBack", targetBack},
            {"interval", interval},         {"transitionDuration", transitionDuration},
            {"Ystrength", Ystrength},
        };
    });
}

void CurveShaderController::OnDestroy() {
    if (!registered_) return;
    engine::Operations::UnregisterSection("curve");
    instance_.Release(*this);
}

void CurveShaderController::Start() {
    // The first draw comes before the first easing step, so the bend eases in from zero.
    engine::StartRoutine(*this, RandomTurnLoop(this));
    engine::StartRoutine(*this, SmoothUpdate(this));
}

void CurveShaderController::ApplyTurn(int draw) {
    switch (draw) {
        case 0:
            targetSide = -kTurnSide;
            interval = kTurnHold;
            transitionDuration = kTurnEase;
            break;
        case 1:
            targetSide = kTurnSide;
            interval = kTurnHold;
            transitionDuration = kTurnEase;
            break;
        // Draw 2 lands here, as would a value outside the table: the track straightens.
        default:
            targetSide = 0.f;
            interval = kStraightHold;
            transitionDuration = kStraightEase;
            break;
    }
    targetBack = Ystrength;
}

void CurveShaderController::EaseStep(float dt) {
    // An exponential approach with time constant transitionDuration; a zero
    // duration snaps to the target.
    float k = transitionDuration > 0.f ? std::clamp(dt / transitionDuration, 0.f, 1.f) : 1.f;
    currentSide += (targetSide - currentSide) * k;
    currentBack += (targetBack - currentBack) * k;
    engine::Shader::SetGlobalFloat(SIDEWAY, currentSide);
    engine::Shader::SetGlobalFloat(BACKWARD, currentBack);
}

engine::Routine CurveShaderController::RandomTurnLoop(engine::Ref<CurveShaderController> self) {
    while (self) {
        self->ApplyTurn(engine::Random::Range(0, 3));
        // Read after ApplyTurn, so the wait is the one belonging to the turn just drawn.
        co_await engine::Seconds(self->interval);
    }
}

engine::Routine CurveShaderController::SmoothUpdate(engine::Ref<CurveShaderController> self) {
    while (self) {
        self->EaseStep(engine::Time::deltaTime());
        co_await engine::NextFrame();
    }
}

bool CurveShaderController::TakeRunCamera(engine::Component& follower, engine::Ref<engine::Transform>& cam,
                                          engine::Vec3& basePosition) {
    RefHolder* context = RefHolder::Instance();
    engine::GameObject* mainCam = context ? context->mainCam.get() : nullptr;
    if (!mainCam) {
        engine::Log::Error("❌ ไม่พบกล้องหลักจาก RefHolder");
        follower.SetEnabled(false);
        return false;
    }
    cam = &mainCam->transform();
    basePosition = follower.transform().position();
    return true;
}

engine::Vec3 CurveShaderController::CurrentOffset(float baseZ, const engine::Transform& cam) {
    auto* bend = Instance();
    if (!bend) return engine::Vec3(0.f);
    // The offset grows with the square of the distance: at side 0.0015 a point 100 ahead shifts 15
    // sideways, one 200 ahead shifts 60.
    return BendOffset(bend->currentSide, bend->currentBack, baseZ - cam.position().z);
}

}  // namespace game
