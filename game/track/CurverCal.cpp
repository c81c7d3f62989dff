#include "game/track/CurverCal.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/run/RefHolder.h"
#include "game/track/CurveShaderController.h"

namespace game {

void CurverCal::OnEnable() {
    RefHolder* context = RefHolder::Instance();
    engine::GameObject* mainCam = context ? context->mainCam.get() : nullptr;
    if (!mainCam) {
        engine::Log::Error("❌ ไม่พบกล้องหลักจาก RefHolder");
        SetEnabled(false);
        return;
    }
    cam = &mainCam->transform();
    basePosition = transform().position();
}

void CurverCal::Update() {
    auto* bend = CurveShaderController::Instance();
    if (!cam || !bend) return;
    float dz = basePosition.z - cam->position().z;
    engine::Vec3 offset = CurveShaderController::BendOffset(bend->currentSide, bend->currentBack, dz);
    offsetX = offset.x;
    offsetY = offset.y;
}

engine::Vec3 CurverCal::GetOffset() const {
    engine::Log::Info("+X:" + engine::Format::Shortest(offsetX) + " +Y:" + engine::Format::Shortest(offsetY));
    return engine::Vec3(offsetX, offsetY, 0.f);
}

}  // namespace game
