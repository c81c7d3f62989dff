/*
 * Lets an enabled component fire one delayed, random shot. OnEnable looks up the player and starts
 * FireRoutine, which waits, checks the conditions again and leaves the sound and the timed missile
 * to FireMissile.
 */
#include "game/bosses/UFOShooter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/effects/AudioManager.h"
#include "game/run/GameManager.h"
#include "game/run/RefHolder.h"

namespace game {

namespace {
bool Playing() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->CurrentState() == GameState::Playing;
}
}  // namespace

void UFOShooter::OnEnable() {
    RefHolder* context = RefHolder::Instance();
    player = context && context->thePlayer ? &context->thePlayer->transform() : nullptr;
    if (Playing()) engine::StartRoutine(*this, FireRoutine());
}

engine::Routine UFOShooter::FireRoutine() {
    // The Ref replaces this across the wait: the saucer may be destroyed meanwhile, and a raw
    // pointer would then dangle.
    engine::Ref<UFOShooter> self(this);
    co_await engine::Seconds{kFireDelay};
    if (self && Playing() && self->player && engine::Random::Value() < kFireChance) self->FireMissile();
}

void UFOShooter::FireMissile() {
    if (!missileTemplate) return;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFXByName("AlienShoot");
    engine::GameObject* missile =
        engine::Instantiate(missileTemplate, transform().position(), engine::QuatIdentity());
    engine::Destroy(missile, kMissileSeconds);
}

}  // namespace game
