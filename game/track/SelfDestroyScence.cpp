/*
 * Destroys its own object once the player is more than distanceBeforeDestroy past it along z; a
 * player already assigned takes precedence over the tag search.
 */
#include "game/track/SelfDestroyScence.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {

void SelfDestroyScence::Start() {
    if (player) return;
    player = engine::FindWithTag("Player");
    if (!player) engine::Log::Warning("Player not found by tag! Make sure Player has tag 'Player'");
}

void SelfDestroyScence::Update() {
    if (!player) return;
    if (player->transform().position().z - transform().position().z > distanceBeforeDestroy)
        engine::Destroy(&gameObject());
}

}  // namespace game
