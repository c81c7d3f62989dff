/*
 * Moves a slime along its forward vector and schedules its removal, so the rotation given at
 * creation decides its path.
 */
#include "game/bosses/SlimeMinion.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace game {

void SlimeMinion::Start() { engine::Destroy(&gameObject(), kLifetime); }

void SlimeMinion::Update() {
    transform().SetPosition(transform().position() + transform().forward() * moveSpeed * engine::Time::deltaTime());
}

}  // namespace game
