/*
 * Runs the UFO's fight as two independent loops beside its hovering. One loop lays staircases of
 * platforms and the other decides on missile salvos; both start in OnEnable and are ended through
 * StopSkills. LateUpdate eases the UFO toward its hover point. The lava floor is a separate object
 * that is shown at entry and sinks by a routine of its own after the death.
 */
#include "game/bosses/UFOBoss.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "game/bosses/BossManager.h"
#include "game/bosses/LavaFloor.h"
#include "game/effects/AudioManager.h"
#include "game/run/PlayerMovement.h"

namespace game {

const BossProfile UFOBoss::kProfile{"UFOBoss",   "UFO",       100,       200, "UFO BOSS LV.{0}", "ufo_spawn",
                                    {"ufo_attack", "ufo_spawn2"}, "ufo_died", "ufo_dead", true};

namespace {
void PlaySfx(const char* name) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFXByName(name);
}
}  // namespace

// Speed 10 gives 15, speed 4 gives 6 and is raised to 7, speed 20 gives 30 and is cut to 20.
float UFOBoss::PlatformSpacing(float forwardSpeed) { return std::clamp(1.5f * forwardSpeed, 7.f, 20.f); }

void UFOBoss::OnEnable() {
    if (lavaFloor) lavaFloor->SetActive(true);
    TakeRenderer<engine::MeshRenderer>(true);
    EnterFight(false);
    PakourRoutine = engine::StartRoutine(*this, LoopSpawnParkourPlatforms());
    skillRoutine = engine::StartRoutine(*this, SkillLoop());
    if (BossManager* scheduler = BossManager::Instance()) scheduler->canSpawnBoss = false;
    PlayEntrySounds();
}

void UFOBoss::LateUpdate() {
    const float dt = engine::Time::deltaTime();
    if (player) {
        // The share of the remaining gap closed this frame: about a sixth at 60 frames per second
        // with moveSpeed 10. The cap stops a frame longer than 0.1 s from overshooting the hover
        // point.
        const float t = std::min(1.f, dt * moveSpeed);
        const float bob = hoverAmplitude * std::sin(static_cast<float>(engine::Time::timeAsDouble()) * hoverFrequency);
        const engine::Vec3 hover(0.f, kHoverHeight + bob, player->position().z + offsetFromPlayer.z);
        const engine::Vec3 at = transform().position();
        transform().SetPosition(at + (hover - at) * t);
    }
    transform().Rotate(engine::Vec3(0.f, selfRotateSpeed * dt, 0.f));
}

engine::Routine UFOBoss::LoopSpawnParkourPlatforms() {
    engine::Ref<UFOBoss> self(this);
    engine::Log::Info("Start Loop platforms");
    engine::Ref<PlayerMovement> motion = player ? player->gameObject().GetComponent<PlayerMovement>() : nullptr;
    while (self && self->isAlive) {
        const float spacing = PlatformSpacing(motion ? motion->forwardSpeed : 0.f);
        // Taken once per staircase, so the steps stay evenly spaced although the runner moves on
        // while they are laid. With the runner at z 100 and speed 10, six steps stand at z 150,
        // 165 and so on to 225, at heights 2, 8 and so on to 32.
        const float first = (self->player ? self->player->position().z : 0.f) + self->platformStartZ;
        for (int i = 0; i < self->platformCount && self; ++i) {
            const float x = engine::Random::Range(-4.f, 4.f);
            if (self->platformTemplate) {
                const engine::Vec3 at(x, self->platformHeightStep * static_cast<float>(i) + 2.f,
                                      first + spacing * static_cast<float>(i));
                engine::GameObject* platform = engine::Instantiate(self->platformTemplate, at, engine::QuatIdentity());
                self->activePlatforms.emplace_back(platform);
                // Six platforms every 3.2 s reach the sixteenth after about 7 s, so in a steady
                // fight this limit removes a platform before its 10 s timer does.
                if (self->activePlatforms.size() > kMaxPlatforms) {
                    // The oldest may be gone already (its own timer); destroying it again is harmless.
                    if (engine::GameObject* oldest = self->activePlatforms.front().get()) engine::Destroy(oldest);
                    self->activePlatforms.erase(self->activePlatforms.begin());
                }
                engine::Destroy(platform, kPlatformSeconds);
            }
            co_await engine::Seconds{0.2f};
        }
        co_await engine::Seconds{2.f};
    }
}

engine::Routine UFOBoss::SkillLoop() {
    engine::Ref<UFOBoss> self(this);
    while (self && self->isAlive) {
        const int k = engine::Random::Range(0, 2);
        co_await engine::Seconds{5.f};
        if (!self) co_return;
        // Waits for the whole salvo, so the next 5 s begin only after it ends. A salvo lasts 0.5 +
        // 5 x 0.5 + 2 = 5 s, which puts at least 10 s between two salvo starts.
        if (k == 1) co_await engine::StartRoutine(*self, self->SkillFireMissiles());
    }
}

engine::Routine UFOBoss::SkillFireMissiles() {
    engine::Ref<UFOBoss> self(this);
    co_await engine::Seconds{0.5f};
    if (!self) co_return;
    PlaySfx("ufo_spawn");
    for (int i = 0; i < self->missileCount && self; ++i) {
        // Read again for each missile, because the UFO keeps moving during the salvo.
        const engine::Vec3 at = self->firePoint ? self->firePoint->position()
                                                : self->transform().position() - engine::Vec3(0.f, 2.f, 0.f);
        // The timer is needed even for missiles that hit, since Explode merely hides them.
        if (self->missileTemplate)
            engine::Destroy(engine::Instantiate(self->missileTemplate, at, engine::QuatIdentity()), kMissileSeconds);
        PlaySfx("batMissile");
        co_await engine::Seconds{self->missileInterval};
    }
    co_await engine::Seconds{2.f};
}

void UFOBoss::StopSkills() {
    BossBase::StopSkills();
    // This loop has its own handle and needs its own stop. Left running, it would finish the
    // current staircase before testing isAlive again.
    engine::StopRoutine(PakourRoutine);
}

void UFOBoss::OnDeath() {
    if (!lavaFloor) return;
    // Started on the lava, not on the UFO, so the sinking does not depend on the dead boss's
    // object.
    if (auto* lava = lavaFloor->GetComponent<LavaFloor>()) engine::StartRoutine(*lava, lava->LavaDownCouroutine());
}

}  // namespace game
