/*
 * Rolls for an explosion at Start and again after each period, for as long as the component
 * exists. The loop only keeps time; MaybeExplode makes the roll, picks the place and asks for the
 * sound and the effect, each skipped if its manager is absent.
 */
#include "game/track/RandomExplosion.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/effects/AudioManager.h"
#include "game/effects/ParticlesManager.h"
#include "game/track/EnemyScript.h"

namespace game {

void RandomExplosion::Awake() { player_ = EnemyScript::FindPlayer(); }
void RandomExplosion::OnEnable() { player_ = EnemyScript::FindPlayer(); }

void RandomExplosion::Start() {
    player_ = EnemyScript::FindPlayer();
    engine::StartRoutine(*this, ExplodeLoop(this));
}

void RandomExplosion::MaybeExplode() {
    // A roll of 0.25 goes on to explode, 0.6 ends this round.
    if (engine::Random::Value() > kChance) return;
    const float x = engine::Random::Value() < 0.5f ? kSideX : -kSideX;
    const float y = engine::Random::Range(0.f, kMaxHeight);
    const float ahead = engine::Random::Range(kMinAhead, kMaxAhead);
    engine::GameObject* runner = player_.get();
    if (!runner) return;
    if (AudioManager* hub = AudioManager::Instance()) hub->PlayBomb2();
    if (ParticlesManager* effects = ParticlesManager::Instance())
        effects->PlayEffect("RandomExplode", engine::Vec3(x, y, runner->transform().position().z + ahead));
}

engine::Routine RandomExplosion::ExplodeLoop(engine::Ref<RandomExplosion> self) {
    for (;;) {
        // Checked after every wait, because the component may have been destroyed meanwhile.
        if (!self) co_return;
        self->MaybeExplode();
        co_await engine::Seconds{kPeriod};
    }
}

}  // namespace game
