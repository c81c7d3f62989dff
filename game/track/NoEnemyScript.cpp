/*
 * Passes the runner's settings and motion state to EnemyScript::Step each frame while the game is
 * Playing.
 */
#include "game/track/NoEnemyScript.h"

#include "engine/core/Time.h"
#include "game/run/GameManager.h"
#include "game/track/EnemyScript.h"

namespace game {

void NoEnemyScript::TeleportTo(const engine::Vec3& newPosition) {
    transform().SetPosition(newPosition);
    // Step gets both values on the next frame, so an old fall or hop would otherwise carry over to
    // the new place.
    verticalVelocity = 0.f;
    isJumping = false;
}

void NoEnemyScript::Update() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->CurrentState() != GameState::Playing) return;
    EnemyScript::Step(transform(), {moveSpeed, checkDistance, groundRayDistance, jumpForce, gravity}, verticalVelocity,
                      isJumping, engine::Time::deltaTime());
}

}  // namespace game
