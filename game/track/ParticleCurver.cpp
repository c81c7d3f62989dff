#include "game/track/ParticleCurver.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/run/RefHolder.h"
#include "game/track/CurveShaderController.h"

namespace game {

void ParticleCurver::OnEnable() {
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

void ParticleCurver::Update() {
    auto* bend = CurveShaderController::Instance();
    if (!cam || !bend) return;
    float dz = basePosition.z - cam->position().z;
    transform().SetPosition(basePosition +
                            CurveShaderController::BendOffset(bend->currentSide, bend->currentBack, dz));
}

}  // namespace game
