/*
 * Logs whatever enters the volume, then passes a runner that has a PlayerMovement to RespawnPlayer
 * along with this component; other objects are left alone.
 */
#include "game/run/fallOfTheMap.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/run/PlayerMovement.h"

namespace game {

void fallOfTheMap::OnTriggerEnter(engine::Collider& other) {
    engine::Log::Info("fallOfTheMap: " + other.name() + " entered");
    if (!other.CompareTag("Player")) return;
    engine::Log::Warning("The runner fell off the map");
    if (auto* movement = other.gameObject().GetComponent<PlayerMovement>()) movement->RespawnPlayer(this);
}

}  // namespace game
