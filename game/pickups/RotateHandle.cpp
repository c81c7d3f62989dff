/*
 * Scales the turn by frame time, so the speed is independent of frame rate.
 */
#include "game/pickups/RotateHandle.h"

#include "engine/core/Time.h"

namespace game {

void RotateHandle::Update() { transform().Rotate(rotateAxis * (rotateSpeed * engine::Time::deltaTime())); }

}  // namespace game
