/*
 * Refreshes a stored offset each frame from the position its object had when enabled, so later
 * movement of the object does not count; GetOffset only hands out the stored pair.
 */
#include "game/track/CurverCal.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "game/track/CurveShaderController.h"

namespace game {

void CurverCal::OnEnable() { CurveShaderController::TakeRunCamera(*this, cam, basePosition); }

void CurverCal::Update() {
    // Returning here keeps the last offsets, where CurrentOffset would give zero without a
    // controller.
    if (!cam || !CurveShaderController::Instance()) return;
    engine::Vec3 offset = CurveShaderController::CurrentOffset(basePosition.z, *cam);
    offsetX = offset.x;
    offsetY = offset.y;
}

engine::Vec3 CurverCal::GetOffset() const {
    engine::Log::Info("+X:" + engine::Format::Shortest(offsetX) + "+Y:" + engine::Format::Shortest(offsetY));
    return engine::Vec3(offsetX, offsetY, 0.f);
}

}  // namespace game
