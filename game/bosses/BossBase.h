#pragma once
// The life every boss shares, written once: the four boss components
// (BatBoss, SlimeBoss, RabbitBoss, UFOBoss) derive from it, none from another.
// A boss is a hidden scene object; showing it (OnEnable) starts a fight: a
// level from the run's total score, health from the level, the boss bar, the
// entry animation and sounds and the boss's own skill routines. Shots tagged
// "Bullet" lower its health with the runner's damage (tripled on a critical
// draw), show a damage number and flash it red. At zero health it dies; 3 s
// later the scheduler may roll again, the bar closes and the reward chest
// drops 90 units ahead; 1 s after that the character cheers and the object is
// hidden, which ends every routine still running on it. Nothing here looks at
// the game state: a boss fights on through a game over.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace engine {
class Animator;
class Collider;
}  // namespace engine

namespace game {

// The per-boss row of the common life.
struct BossProfile {
    const char* className;  // "BatBoss", ...
    const char* name;       // "Bat", ... as the scheduler's SpawnBoss takes it
    int healthBase;         // health = 50 * level + healthBase
    int rewardFactor;       // chest coins = level * rewardFactor
    const char* barTitle;   // "{0}" becomes the level
    const char* entryState;
    std::vector<const char*> entrySounds;
    const char* deathState;
    const char* deathSound;
    bool restoresObstacles;  // isObstaclesOn true again 3 s after the death
};

class BossBase : public engine::Component {
public:
    static constexpr float kHealthPerLevel = 50.f;
    static constexpr float kFlashSeconds = 0.1f;
    static constexpr float kDeathFade = 0.1f;
    static constexpr float kFlagsAfterDeath = 3.f;  // seconds to the flags, bar and chest
    static constexpr float kHideAfterChest = 1.f;
    static constexpr float kChestAhead = 90.f;
    static constexpr float kChestHeight = 2.f;
    static constexpr const char* kTint = "_AddColor";

    // 5 * floor(total / 100,000) + 5.
    static int LevelOf(float totalScore);
    // The damage of one shot: tripled when critical, halves to even.
    static int ShotDamage(int damage, bool critical);
    // A draw r in [0, 1] is critical when r <= critical / 100.
    static bool IsCritical(float draw, float criticalPercent);

    // Common members (scene data first).
    engine::Ref<engine::Transform> player;
    bool isAlive = true;
    float bossHealth = 200.f;
    int bossLevel = 0;
    engine::PrefabPtr goalItemTemplate;  // the reward chest, a GoldItem
    engine::Ref<engine::Renderer> bossRenderer;
    engine::MaterialPtr mat;
    engine::Color hitColor = engine::Color::red();
    engine::RoutineHandle skillRoutine;

    // bossLevel from the run's total score now.
    int ComputeLevel();

    virtual const BossProfile& Profile() const = 0;
    // bossMaxHealth, or the rabbit's maxHealth.
    virtual float& MaxHealth() = 0;
    virtual engine::Animator* Anim() const = 0;

    // The death: skills stopped, death look and sound, the post-death routine,
    // the warp plane's fade-out.
    void KillBoss();
    // A hit of `damage` at `at`, as a shot's: bar, number, flash, death at zero.
    void TakeHit(int damage, bool critical, const engine::Vec3& at);

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    // Stores the first renderer of type R among the boss's children and its
    // own material; "_AddColor" turns white when `setWhite`. False when none.
    template <class R>
    bool TakeRenderer(bool setWhite);
    // Level (kept when already computed this activation), health, the entry
    // animation and the opened bar.
    void EnterFight(bool levelComputed);
    void PlayEntrySounds() const;
    // The bat's and slime's pace: z = the runner's z + offsetZ; x and y stay.
    void PinToRunner(float offsetZ);
    // What a boss stops at its death; the UFO adds its platform routine.
    virtual void StopSkills();
    // The further steps of a boss's death.
    virtual void OnDeath() {}

    engine::Routine HitFlash();
    engine::Routine KillingBoss();
};

template <class R>
bool BossBase::TakeRenderer(bool setWhite) {
    R* found = gameObject().template GetComponentInChildren<R>(true);
    bossRenderer = found;
    if (!found) return false;
    mat = found->material();
    if (setWhite && mat) mat->SetColor(kTint, engine::Color::white());
    return true;
}

}  // namespace game
