/*
 * Runs the rabbit's fight as two routines: JumpLoop keeps the rhythm and starts a JumpTo for each
 * leap. JumpTo plays the wind-up, fixes the landing point once from LeapTarget, then moves the
 * rabbit there in a straight line. The box collider is shared state: a leap from behind switches
 * it off and the landing switches it on again.
 */
#include "game/bosses/RabbitBoss.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/bosses/BossManager.h"
#include "game/effects/AudioManager.h"
#include "game/effects/ParticlesManager.h"
#include "game/run/PlayerMovement.h"

namespace game {

const BossProfile RabbitBoss::kProfile{"RabbitBoss", "Rabbit",     80,      150, "RABBIT BOSS LV.{0}", "rabbit_spawn",
                                       {"Rabbit1"},  "rabbit_die", "Rabbit3", false};

void RabbitBoss::SetBody(bool on) {
    if (auto* body = gameObject().GetComponent<engine::BoxCollider>()) body->SetEnabled(on);
}

// At speed 30 the lead is 36, so a runner at z 100 gives a landing at 136, or 186 from behind. At
// speed 10 the product is 12 and the minimum of 25 applies. Equal z counts as behind, matching the
// test in JumpTo.
engine::Vec3 RabbitBoss::LeapTarget(const engine::Vec3& rabbit, const engine::Vec3& runner, float forwardSpeed) {
    const float lead = std::max(kLeadFactor * forwardSpeed, kMinLead);
    const bool ahead = rabbit.z > runner.z;
    return engine::Vec3(runner.x, rabbit.y, runner.z + lead + (ahead ? 0.f : kBehindExtra));
}

void RabbitBoss::OnEnable() {
    ComputeLevel();
    SetBody(true);
    // The rabbit takes its material as it is; the first flash ends white.
    TakeRenderer<engine::SkinnedMeshRenderer>(false);
    EnterFight(true);
    skillRoutine = engine::StartRoutine(*this, JumpLoop());
    if (BossManager* scheduler = BossManager::Instance()) scheduler->canSpawnBoss = false;
    PlayEntrySounds();
}

engine::Routine RabbitBoss::JumpLoop() {
    engine::Ref<RabbitBoss> self(this);
    while (self && self->isAlive) {
        co_await engine::Seconds{self->jumpInterval};
        if (!self) co_return;
        // Started without waiting for it, so jumpInterval runs from start to start: 0.2 s of
        // wind-up and 1 s of leap leave about 1.8 s of standing. An interval shorter than wind-up
        // plus leap would let two leaps write the position at once.
        engine::StartRoutine(*self, self->JumpTo(kLeapSeconds));
    }
}

engine::Routine RabbitBoss::JumpTo(float duration) {
    engine::Ref<RabbitBoss> self(this);
    if (!player) co_return;
    if (rabbitAnim) rabbitAnim->Play("rabbit_move");
    co_await engine::Seconds{delayAnim};
    if (!self || !self->player) co_return;
    // Read after the wind-up, so the runner's movement during it counts. From here the target
    // stays fixed, and a runner who changes lane can dodge.
    const engine::Vec3 start = self->transform().position();
    const engine::Vec3 runner = self->player->position();
    PlayerMovement* motion = self->player->gameObject().GetComponent<PlayerMovement>();
    if (start.z > runner.z) {
        if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFXByName("Rabbit2");
    } else {
        self->SetBody(false);
    }
    const engine::Vec3 target = LeapTarget(start, runner, motion ? motion->forwardSpeed : 0.f);
    self->jumpLoc = target;
    for (float time = 0.f; time < duration && self;) {
        self->transform().SetPosition(start + (target - start) * std::min(1.f, time / duration));
        time += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    if (!self) co_return;
    self->SetBody(true);
    // The loop's last position is from before the full duration, so the rabbit is set exactly on
    // the target before the landing effect uses its position.
    self->transform().SetPosition(target);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayBomb2();
    if (ParticlesManager* effects = ParticlesManager::Instance())
        effects->PlayEffectByScale("GroundHit", self->transform().position(), engine::QuatIdentity(),
                                   engine::Vec3(5.f));
}

void RabbitBoss::OnDeath() {
    SetBody(false);
    engine::Log::Info("💀 Rabbit Boss Died!");
}

}  // namespace game
