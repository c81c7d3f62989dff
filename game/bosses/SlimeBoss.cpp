/*
 * Runs the slime boss from its entry checks to its two attacks. OnEnable starts the fight and then
 * SkillLoop, which alternates a wait with a randomly chosen skill, while LateUpdate holds the boss
 * to the runner. Both skills create objects with a timed destruction and keep no reference to
 * them.
 */
#include "game/bosses/SlimeBoss.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/bosses/BossManager.h"
#include "game/effects/AudioManager.h"

namespace game {

const BossProfile SlimeBoss::kProfile{"SlimeBoss", "Slime",    180, 150, "SLIME BOSS LV.{0}", "slime_spawn",
                                      {"slimeBorn"}, "slime_die", "slimeDie", true};

void SlimeBoss::OnEnable() {
    // Both checks come before EnterFight and the scheduler flags, so a boss that fails them leaves
    // spawning and obstacles as they were.
    if (!TakeRenderer<engine::SkinnedMeshRenderer>(false)) {
        engine::Log::Error("❌ bossRenderer not found!");
        return;
    }
    if (!mat) {
        engine::Log::Error("❌ Material not found!");
        return;
    }
    mat->SetColor(kTint, engine::Color::white());
    EnterFight(false);
    skillRoutine = engine::StartRoutine(*this, SkillLoop());
    if (BossManager* scheduler = BossManager::Instance()) {
        scheduler->canSpawnBoss = false;
        scheduler->isObstaclesOn = false;
    }
    PlayEntrySounds();
}

void SlimeBoss::LateUpdate() { PinToRunner(offsetFromPlayer.z); }

engine::Routine SlimeBoss::SkillLoop() {
    engine::Ref<SlimeBoss> self(this);
    while (self && self->isAlive) {
        // Drawn before the wait but used after it: 0 fires the laser, any other value summons the
        // slimes.
        const int k = engine::Random::Range(0, 2);
        co_await engine::Seconds{self->skillInterval};
        if (!self) co_return;
        // The skill follows in the same frame, without waiting for the animation.
        if (self->SlimeAnim) self->SlimeAnim->CrossFadeInFixedTime("Boss_attack", 0.1f);
        if (k == 0)
            self->UseSkill1();
        else
            self->UseSkill2();
    }
}

void SlimeBoss::UseSkill1() {
    engine::Log::Info("🟢 Skill 1: ยิงเลเซอร์");
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFXByName("AlienShoot");
    // The sound has already played by now, so a missing template or fire point gives a
    // silent-looking attack with sound but no laser.
    if (!laserTemplate || !firePoint) return;
    engine::Destroy(engine::Instantiate(laserTemplate, firePoint->position(), firePoint->rotation()), kLaserSeconds);
}

void SlimeBoss::UseSkill2() {
    engine::Log::Info("🟢 Skill 2: เรียกสไลม์");
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayRoar();
    const engine::Vec3 at = transform().position();
    // Half a turn about y makes a slime's forward point along -z, which is the direction
    // SlimeMinion walks in.
    const engine::Quat facingRunner = engine::QuatFromEuler(engine::Vec3(0.f, 180.f, 0.f));
    for (int i = 0; i < kSlimeCount; ++i) {
        const float x = engine::Random::Range(-5.f, 5.f);
        const float d = engine::Random::Range(0.f, 90.f);
        if (!slimeMinionTemplate) continue;
        // x is spread around the track centre, not around the boss, while z runs from the boss to
        // 90 units past it. With the boss at z 95 the slimes appear between 95 and 185.
        engine::Destroy(engine::Instantiate(slimeMinionTemplate, engine::Vec3(x, at.y, at.z + d), facingRunner),
                        kSlimeSeconds);
    }
}

void SlimeBoss::OnDeath() { engine::Log::Info("💀 Boss Slime Died!"); }

}  // namespace game
