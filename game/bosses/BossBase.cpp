/*
 * Carries a boss fight from its start to the reward, with what differs per boss read through
 * Profile(), MaxHealth() and Anim(). EnterFight fills bossLevel and bossHealth; a bullet then
 * arrives through OnTriggerEnter, which works out the damage and hands it to TakeHit, also the way
 * in for scripted damage. The hit that brings health to zero calls KillBoss, which starts
 * KillingBoss for the delayed steps. BossManager's canSpawnBoss ties the end of one fight to the
 * roll for the next.
 */
#include "game/bosses/BossBase.h"

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/bosses/BossManager.h"
#include "game/bosses/GoldItem.h"
#include "game/effects/AudioManager.h"
#include "game/effects/ParticlesManager.h"
#include "game/progress/PointInfo.h"
#include "game/run/PlayerInfo.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

std::string Title(const char* format, int level) {
    std::string text = format;
    const size_t at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(level));
    return text;
}

void PlaySfx(const char* name) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFXByName(name);
}

}  // namespace

// A total of 250,000 gives floor(2.5) = 2 and so level 15; anything from 0 to just below 100,000
// gives 5.
int BossBase::LevelOf(float totalScore) {
    return 5 * static_cast<int>(std::floor(static_cast<double>(totalScore) / 100000.0)) + 5;
}

int BossBase::ShotDamage(int damage, bool critical) {
    if (!critical) return damage;
    return static_cast<int>(std::nearbyint(3.0 * static_cast<double>(damage)));
}

bool BossBase::IsCritical(float draw, float criticalPercent) { return draw <= criticalPercent / 100.f; }

int BossBase::ComputeLevel() {
    PointInfo* points = PointInfo::Instance();
    bossLevel = LevelOf(points ? points->totalScore : 0.f);
    return bossLevel;
}

// isAlive goes back to true because the same object is shown again for later fights. With
// levelComputed true, bossLevel must already hold this fight's level. At level 15 a healthBase of
// 100 gives 50 * 15 + 100 = 850.
void BossBase::EnterFight(bool levelComputed) {
    if (!levelComputed) ComputeLevel();
    isAlive = true;
    bossHealth = kHealthPerLevel * static_cast<float>(bossLevel) + static_cast<float>(Profile().healthBase);
    MaxHealth() = bossHealth;
    if (engine::Animator* anim = Anim()) anim->Play(Profile().entryState);
    if (UIManager* ui = UIManager::Instance()) {
        ui->OpenBossHealthBar(Title(Profile().barTitle, bossLevel));
        ui->BossHeathBarUpdate(bossHealth, MaxHealth());
    }
}

void BossBase::PinToRunner(float offsetZ) {
    if (!player) return;
    engine::Vec3 p = transform().position();
    p.z = player->position().z + offsetZ;
    transform().SetPosition(p);
}

void BossBase::PlayEntrySounds() const {
    for (const char* sound : Profile().entrySounds) PlaySfx(sound);
}

void BossBase::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& shot = other.gameObject();
    if (!shot.CompareTag("Bullet")) return;
    PlaySfx("slimeHit");
    PlayerInfo* stats = PlayerInfo::Instance();
    const int damage = stats ? stats->damage : 0;
    const bool critical = IsCritical(engine::Random::Value(), stats ? stats->critical : 0.f);
    // Read before the shot is destroyed, since the damage number is placed there.
    const engine::Vec3 at = shot.transform().position();
    // Pending destruction also drops the shot's contacts still queued this step.
    engine::Destroy(&shot);
    TakeHit(ShotDamage(damage, critical), critical, at);
}

void BossBase::TakeHit(int damage, bool critical, const engine::Vec3& at) {
    bossHealth -= static_cast<float>(damage);
    UIManager* ui = UIManager::Instance();
    if (ui) {
        ui->BossHeathBarUpdate(bossHealth, MaxHealth());
        ui->ShowBossDamage(at, damage, critical);
    }
    engine::StartRoutine(*this, HitFlash());
    // isAlive lets one death through: shots that land while the dead boss is still shown lower the
    // bar and flash, but start no second chest.
    if (bossHealth <= 0.f && isAlive) KillBoss();
}

engine::Routine BossBase::HitFlash() {
    // Every hit flashes on its own, so flashes overlap under rapid fire; the
    // material belongs to the renderer, which outlives this routine.
    engine::MaterialPtr tint = bossRenderer ? mat : nullptr;
    if (!tint) co_return;
    tint->SetColor(kTint, hitColor);
    co_await engine::Seconds{kFlashSeconds};
    tint->SetColor(kTint, engine::Color::white());
}

void BossBase::StopSkills() { engine::StopRoutine(skillRoutine); }

// Does not test isAlive itself, so callers must: a second call would start KillingBoss again and
// drop another chest.
void BossBase::KillBoss() {
    StopSkills();
    isAlive = false;
    if (engine::Animator* anim = Anim()) anim->CrossFadeInFixedTime(Profile().deathState, kDeathFade);
    PlaySfx(Profile().deathSound);
    if (bossRenderer && mat) mat->SetColor(kTint, engine::Color::white());
    engine::StartRoutine(*this, KillingBoss());
    if (BossManager* scheduler = BossManager::Instance()) scheduler->onBossDied();
    OnDeath();
}

engine::Routine BossBase::KillingBoss() {
    // The boss may be destroyed during a wait, so self is tested after each one before any member
    // is touched.
    engine::Ref<BossBase> self(this);
    co_await engine::Seconds{kFlagsAfterDeath};
    if (!self) co_return;
    if (BossManager* scheduler = BossManager::Instance()) {
        // Reopens BossLoop's gate while this boss is still shown. With waitTime at 2 the next one
        // enters 5 s later at the earliest, after the hide below.
        scheduler->canSpawnBoss = true;
        if (self->Profile().restoresObstacles) scheduler->isObstaclesOn = true;
    }
    if (UIManager* ui = UIManager::Instance()) ui->CloseBossHealthBar();
    if (self->goalItemTemplate) {
        const float z = self->player ? self->player->position().z : 0.f;
        const engine::Vec3 at(0.f, kChestHeight, z + kChestAhead);
        engine::GameObject* chest = engine::Instantiate(self->goalItemTemplate, at, engine::QuatIdentity());
        if (GoldItem* gold = chest->GetComponent<GoldItem>())
            gold->reawrd = self->bossLevel * self->Profile().rewardFactor;
        if (ParticlesManager* effects = ParticlesManager::Instance())
            effects->PlayEffectByScaleWithParent("ItemGrow", at, engine::QuatIdentity(), engine::Vec3(5.f),
                                                 &chest->transform(), false);
    }
    co_await engine::Seconds{kHideAfterChest};
    if (!self) co_return;
    if (AudioManager* audio = AudioManager::Instance()) audio->RandomPlayBossKillSound();
    // Comes last because hiding the object ends its routines, this one included.
    self->gameObject().SetActive(false);
}

}  // namespace game
