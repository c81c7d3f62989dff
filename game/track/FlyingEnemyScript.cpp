/*
 * Moves a flier level along its facing and manages its time away. DisableTemporarily hides the
 * object and raises isOnCooldown; OnEnable reads that flag and hides the object again, until a
 * delayed callback clears it. The callback does not show the flier, so whoever shows it next
 * brings it back.
 */
#include "game/track/FlyingEnemyScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "game/run/GameManager.h"
#include "game/track/EnemyScript.h"

namespace game {

void FlyingEnemyScript::Awake() { player_ = EnemyScript::FindPlayer(); }

void FlyingEnemyScript::OnEnable() {
    player_ = EnemyScript::FindPlayer();
    if (isOnCooldown) gameObject().SetActive(false);
}

void FlyingEnemyScript::Start() { player_ = EnemyScript::FindPlayer(); }

void FlyingEnemyScript::TeleportTo(const engine::Vec3& newPosition) {
    transform().SetPosition(engine::Vec3(newPosition.x, flightHeight, newPosition.z));
}

void FlyingEnemyScript::DisableTemporarily() {
    // A call on a flier that is already hidden leaves the running cooldown as it is.
    if (!gameObject().activeInHierarchy()) return;
    gameObject().SetActive(false);
    isOnCooldown = true;
    engine::Ref<FlyingEnemyScript> self(this);
    engine::Invoke(*this, "ResetCooldown", cooldownTime, [self] {
        if (self) self->isOnCooldown = false;
    });
}

void FlyingEnemyScript::Update() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->CurrentState() != GameState::Playing) return;
    const float dt = engine::Time::deltaTime();
    const engine::Vec3 facing = transform().forward();
    engine::Vec3 position = transform().position();
    position.x += facing.x * moveSpeed * dt;
    position.z += facing.z * moveSpeed * dt;
    // Set afresh each frame, so a height given by other code lasts only until the next update.
    position.y = flightHeight;
    transform().SetPosition(position);
    if (isRotate)
        if (engine::GameObject* runner = player_.get()) EnemyScript::TurnTowards(transform(), runner->transform().position(), dt);
}

}  // namespace game
