#pragma once
// The slime boss. While it lives the ground and running obstacles pause (it
// clears BossManager.isObstaclesOn at its entry), and every skillInterval
// seconds it either fires a laser from its fire point or sends six walking
// slimes down the track toward the runner. Its z is pinned to the runner's
// like the bat's. Without its skinned renderer and material it does not
// start a fight at all (an error is logged).
#include "engine/core/Ref.h"
#include "game/bosses/BossBase.h"

namespace engine {
class Animator;
}

namespace game {

class SlimeBoss : public BossBase {
public:
    static const BossProfile kProfile;
    static constexpr int kSlimeCount = 6;
    static constexpr float kLaserSeconds = 3.f;
    static constexpr float kSlimeSeconds = 8.f;

    engine::Vec3 offsetFromPlayer{3.f, 0.f, -5.f};  // only z is used
    float skillInterval = 2.f;                       // seconds before each skill
    engine::PrefabPtr laserTemplate;
    engine::Ref<engine::Transform> firePoint;
    engine::PrefabPtr slimeMinionTemplate;
    float bossMaxHealth = 200.f;
    engine::Ref<engine::Animator> SlimeAnim;

    int calBossLevel() { return ComputeLevel(); }

    engine::Routine SkillLoop();
    void UseSkill1();  // the laser
    void UseSkill2();  // six slimes

    const BossProfile& Profile() const override { return kProfile; }
    float& MaxHealth() override { return bossMaxHealth; }
    engine::Animator* Anim() const override { return SlimeAnim.get(); }

    void OnEnable() override;
    void LateUpdate() override;

protected:
    void OnDeath() override;
};

}  // namespace game
