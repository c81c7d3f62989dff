/*
 * Runs a boss that picks at random between two attacks while it is alive. OnEnable prepares the
 * fight and starts SkillLoop, which awaits each attack as a nested routine, so attacks do not
 * overlap and kSkillPause follows each one. LateUpdate separately pins the boss to the runner.
 * Bats and missiles are instantiated at a higher z than the runner and given a timed destroy.
 */
#include "game/bosses/BatBoss.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/bosses/BossManager.h"
#include "game/effects/AudioManager.h"

namespace game {

const BossProfile BatBoss::kProfile{"BatBoss",  "Bat",     120, 200, "BAT BOSS LV.{0}", "bat_spawn", {"slimeDie"},
                                    "bat_die", "slimeDie", true};

namespace {
void PlaySfx(const char* name) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFXByName(name);
}
// Without a player, spawn positions are measured from z 0.
float RunnerZ(const engine::Ref<engine::Transform>& player) { return player ? player->position().z : 0.f; }
}  // namespace

void BatBoss::OnEnable() {
    TakeRenderer<engine::SkinnedMeshRenderer>(true);
    EnterFight(false);
    skillRoutine = engine::StartRoutine(*this, SkillLoop());
    if (BossManager* scheduler = BossManager::Instance()) scheduler->canSpawnBoss = false;
    PlayEntrySounds();
}

void BatBoss::LateUpdate() { PinToRunner(offsetFromPlayer.z); }

engine::Routine BatBoss::SkillLoop() {
    // The boss may be destroyed while a routine is suspended, so self is tested after a wait
    // before members are used.
    engine::Ref<BatBoss> self(this);
    // isAlive is read only between attacks; the attack routines themselves test just self.
    while (self && self->isAlive) {
        if (engine::Random::Range(0, 2) == 0)
            co_await engine::StartRoutine(*self, self->SkillBatRain());
        else
            co_await engine::StartRoutine(*self, self->SkillFlyAndMissile());
        co_await engine::Seconds{kSkillPause};
    }
}

engine::Routine BatBoss::SkillBatRain() {
    PlaySfx("summon_bat");
    if (batAnim) batAnim->CrossFadeInFixedTime("bat_attack", 0.1f);
    co_await engine::StartRoutine(*this, SpawnBatRainRoutine());
}

engine::Routine BatBoss::SpawnBatRainRoutine() {
    engine::Ref<BatBoss> self(this);
    for (int i = 0; i < kBatCount && self; ++i) {
        const float x = engine::Random::Range(-4.5f, 4.5f);
        const float d = engine::Random::Range(10.f, 30.f);
        if (self->batMinionTemplate) {
            // With the runner at z 100 and d between 10 and 30, bats appear from z 170 to 190.
            const engine::Vec3 at(x, 0.5f, RunnerZ(self->player) + 60.f + d);
            engine::Destroy(engine::Instantiate(self->batMinionTemplate, at, engine::QuatIdentity()), kBatSeconds);
        }
        co_await engine::Seconds{engine::Random::Range(0.1f, 0.3f)};
    }
}

engine::Routine BatBoss::SkillFlyAndMissile() {
    engine::Ref<BatBoss> self(this);
    engine::Vec3 start = transform().position();
    for (float elapsed = 0.f; elapsed < kRiseSeconds && self;) {
        elapsed += engine::Time::deltaTime();
        // The clamp stops a long frame from overshooting: the last step gives k = 1, exactly
        // kFlightHeight.
        const float k = std::min(1.f, elapsed / kRiseSeconds);
        self->transform().SetPosition(engine::Vec3(start.x, start.y + (kFlightHeight - start.y) * k, start.z));
        co_await engine::NextFrame{};
    }
    if (!self) co_return;
    self->transform().SetPosition(engine::Vec3(start.x, kFlightHeight, start.z));
    for (int i = 0; i < kVolleys && self; ++i) {
        PlaySfx("batMissile");
        if (self->batAnim) self->batAnim->CrossFadeInFixedTime("bat_attack", 0.1f);
        if (self->missileTemplate) {
            // The missile's x and height are fixed; with the runner at z 100 it starts at z 185.
            const engine::Vec3 at(0.f, 19.f, RunnerZ(self->player) + 85.f);
            engine::Destroy(engine::Instantiate(self->missileTemplate, at, engine::QuatIdentity()), kMissileSeconds);
        }
        co_await engine::Seconds{kVolleySeconds};
    }
    if (!self) co_return;
    // Read again because the boss may have moved during the volleys; the old start would pull it
    // back.
    start = self->transform().position();
    for (float elapsed = 0.f; elapsed < kRiseSeconds && self;) {
        elapsed += engine::Time::deltaTime();
        const float k = std::min(1.f, elapsed / kRiseSeconds);
        // The descent scales height towards 0, not back to the height before the rise: from y 8, k
        // = 0.25 gives 6.
        self->transform().SetPosition(engine::Vec3(start.x, start.y * (1.f - k), start.z));
        co_await engine::NextFrame{};
    }
    if (self) self->transform().SetPosition(engine::Vec3(start.x, 0.f, start.z));
}

}  // namespace game
