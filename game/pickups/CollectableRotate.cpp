/*
 * Start finds the runner, and Update then spins the coin and moves it by the magnet or the wing
 * flight. Collection is separate from that movement: it happens when the trigger volume meets the
 * player, so a pulled coin is counted on contact and not by distance.
 */
#include "game/pickups/CollectableRotate.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/effects/AudioManager.h"
#include "game/progress/PointInfo.h"
#include "game/run/PlayerMovement.h"

namespace game {

bool CollectableRotate::MagnetEnable = false;

void CollectableRotate::Start() {
    MagnetEnable = false;
    if (engine::GameObject* runner = engine::FindWithTag("Player")) {
        player = &runner->transform();
        playerScript = runner->GetComponent<PlayerMovement>();
    }
}

void CollectableRotate::Update() {
    if (!player) return;
    const float dt = engine::Time::deltaTime();
    transform().Rotate(engine::Vec3(0.f, rotateSpeed * dt, 0.f));
    const engine::Vec3 at = transform().position();
    const engine::Vec3 runner = player->position();
    if (MagnetEnable && glm::distance(at, runner) <= magnetRange) {
        // The magnet takes precedence over the flight rise, and the return keeps the second move
        // from overwriting this one. MoveTowards does not overshoot, so a coin closer than one
        // step lands on the runner.
        transform().SetPosition(engine::MoveTowards(at, runner, magnetSpeed * dt));
        return;
    }
    if (playerScript && playerScript->useWing)
        transform().SetPosition(engine::MoveTowards(at, engine::Vec3(at.x, kFlightHeight, at.z), magnetSpeed * dt));
}

void CollectableRotate::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayCoinWithIncreasingPitch();
    // Only the coin total is raised here; the run record's tier counters are left alone.
    PointInfo::coinCount += pointValue;
    gameObject().SetActive(false);
}

}  // namespace game
