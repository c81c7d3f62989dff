#pragma once
// The UFO boss. It hovers high over the track's centre 60 units ahead of the
// runner, bobbing between heights 5 and 15 and spinning, over a lava floor
// that follows the runner for the whole fight. Every 3.2 s it lays a
// staircase of six floating platforms ahead (the runner lands on them to
// cross the lava), and every 5 s it may fire a salvo of five homing missiles.
// activePlatforms keeps the newest 15 platforms of any UFO fight of the
// scene, oldest first; entries may already be destroyed by their 10 s timer,
// so readers must test each one.
#include <vector>

#include "engine/core/Ref.h"
#include "game/bosses/BossBase.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace game {

class UFOBoss : public BossBase {
public:
    static const BossProfile kProfile;
    static constexpr size_t kMaxPlatforms = 15;
    static constexpr float kPlatformSeconds = 10.f;
    static constexpr float kMissileSeconds = 5.f;
    static constexpr float kHoverHeight = 10.f;

    engine::PrefabPtr platformTemplate;
    int platformCount = 6;
    float platformHeightStep = 6.f;
    float platformStartZ = 50.f;  // the first platform's distance ahead of the runner
    engine::PrefabPtr missileTemplate;
    engine::Ref<engine::Transform> firePoint;  // none: 2 units below the UFO
    int missileCount = 5;
    float missileInterval = 0.5f;  // seconds
    engine::Vec3 offsetFromPlayer{0.f, 10.f, 60.f};  // only z is used
    float moveSpeed = 10.f;
    float hoverAmplitude = 5.f;
    float hoverFrequency = 1.5f;  // radians per second
    float bossMaxHealth = 200.f;
    engine::Ref<engine::Animator> ufoAnim;
    engine::Ref<engine::GameObject> lavaFloor;
    engine::RoutineHandle PakourRoutine;
    float selfRotateSpeed = 360.f;  // degrees per second
    std::vector<engine::Ref<engine::GameObject>> activePlatforms;

    int CalBossLevel() { return ComputeLevel(); }
    // 1.5 x the runner's speed, held to 7..20.
    static float PlatformSpacing(float forwardSpeed);

    engine::Routine LoopSpawnParkourPlatforms();
    engine::Routine SkillLoop();
    engine::Routine SkillFireMissiles();

    const BossProfile& Profile() const override { return kProfile; }
    float& MaxHealth() override { return bossMaxHealth; }
    engine::Animator* Anim() const override { return ufoAnim.get(); }

    void OnEnable() override;
    void LateUpdate() override;

protected:
    void StopSkills() override;
    void OnDeath() override;
};

}  // namespace game
