/*
 * Moves a body by two rays and a hand-kept vertical velocity. Update takes its speed from the
 * runner, then calls Step for the hop, fall and forward move, and TurnTowards for the heading, so
 * a turn first affects the next frame's move. Both are static and keep no state: the caller owns
 * the velocity and the jump flag and passes them in again each frame.
 */
#include "game/track/EnemyScript.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"

namespace game {

engine::GameObject* EnemyScript::FindPlayer() {
    RefHolder* context = RefHolder::Instance();
    return context ? context->thePlayer.get() : nullptr;
}

// The lookup is repeated in all three hooks, so a player not yet known at Awake can still be found
// later.
void EnemyScript::Awake() { player_ = FindPlayer(); }
void EnemyScript::OnEnable() { player_ = FindPlayer(); }
void EnemyScript::Start() { player_ = FindPlayer(); }

void EnemyScript::Step(engine::Transform& body, const Motion& motion, float& verticalVelocity, bool& isJumping,
                       float dt) {
    const engine::Vec3 up(0.f, 1.f, 0.f);
    const engine::Vec3 facing = body.forward();
    engine::Vec3 position = body.position();
    // The flag blocks a second hop until the body has settled, even if the ray still meets the
    // obstacle.
    if (!isJumping && engine::Physics::Raycast(position + up * kRayHeight, facing, motion.checkDistance)) {
        isJumping = true;
        verticalVelocity = motion.jumpForce;
    }
    verticalVelocity += motion.gravity * dt;
    engine::RaycastHit hit;
    const engine::Vec3 groundOrigin = position + facing * kGroundRayAhead + up * kGroundRayUp;
    if (engine::Physics::Raycast(groundOrigin, -up, motion.groundRayDistance, &hit) &&
        position.y <= hit.point.y + kSettleTolerance && verticalVelocity <= 0.f) {
        position.y = hit.point.y;
        verticalVelocity = 0.f;
        isJumping = false;
    }
    position += engine::Vec3(facing.x * motion.moveSpeed, verticalVelocity, facing.z * motion.moveSpeed) * dt;
    body.SetPosition(position);
}

void EnemyScript::TurnTowards(engine::Transform& body, const engine::Vec3& target, float dt) {
    engine::Vec3 flat = target - body.position();
    flat.y = 0.f;
    const float distance = glm::length(flat);
    // Also keeps the division below away from a zero length.
    if (distance <= kTurnMinDistance) return;
    flat /= distance;
    const engine::Quat look = glm::angleAxis(std::atan2(flat.x, flat.z), engine::Vec3(0.f, 1.f, 0.f));
    // A 0.02 s frame turns 6% of the remaining angle; from a third of a second up, the cap lands
    // exactly on the target.
    body.SetRotation(glm::slerp(body.rotation(), look, std::min(1.f, kTurnRate * dt)));
}

void EnemyScript::Update() {
    engine::GameObject* runner = player_.get();
    if (!runner) return;
    auto* movement = runner->GetComponent<PlayerMovement>();
    moveSpeed = movement ? movement->forwardSpeed / kSpeedDivisor : 0.f;
    const float dt = engine::Time::deltaTime();
    Step(transform(), {moveSpeed, checkDistance, groundRayDistance, jumpForce, gravity}, verticalVelocity, isJumping,
         dt);
    TurnTowards(transform(), runner->transform().position(), dt);
}

}  // namespace game
