/*
 * Adds the current bend offset to the position taken on enabling, not to last frame's, so offsets
 * do not pile up.
 */
#include "game/track/ParticleCurver.h"

#include "game/track/CurveShaderController.h"

namespace game {

void ParticleCurver::OnEnable() { CurveShaderController::TakeRunCamera(*this, cam, basePosition); }

void ParticleCurver::Update() {
    if (!cam || !CurveShaderController::Instance()) return;
    transform().SetPosition(basePosition + CurveShaderController::CurrentOffset(basePosition.z, *cam));
}

}  // namespace game
