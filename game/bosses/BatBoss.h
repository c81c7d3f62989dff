#pragma once
// The bat boss. It keeps its place along the track a fixed distance from the
// runner (its z is pinned after all per-frame work) and, while it lives,
// picks one of two skills at random again and again: a rain of eight
// weaving bats 70 to 90 units ahead, or a flight up to height 15 during which
// five homing missiles are launched 2.5 s apart from high over the track's
// centre 85 units ahead, before it comes down to height 0. The death stops
// the choice only; a rain or flight under way runs on until it is hidden.
#include "engine/core/Ref.h"
#include "game/bosses/BossBase.h"

namespace engine {
class Animator;
}

namespace game {

class BatBoss : public BossBase {
public:
    static const BossProfile kProfile;
    static constexpr int kBatCount = 8;
    static constexpr float kBatSeconds = 7.f;
    static constexpr float kFlightHeight = 15.f;
    static constexpr float kRiseSeconds = 1.5f;
    static constexpr int kVolleys = 5;
    static constexpr float kVolleySeconds = 2.5f;
    static constexpr float kMissileSeconds = 5.f;
    static constexpr float kSkillPause = 0.5f;

    engine::Vec3 offsetFromPlayer{3.f, 0.f, -5.f};  // only z is used
    engine::PrefabPtr missileTemplate;
    engine::PrefabPtr batMinionTemplate;
    float bossMaxHealth = 200.f;
    engine::Ref<engine::Animator> batAnim;

    int CalBossLevel() { return ComputeLevel(); }

    engine::Routine SkillLoop();
    engine::Routine SkillBatRain();
    engine::Routine SpawnBatRainRoutine();
    engine::Routine SkillFlyAndMissile();

    const BossProfile& Profile() const override { return kProfile; }
    float& MaxHealth() override { return bossMaxHealth; }
    engine::Animator* Anim() const override { return batAnim.get(); }

    void OnEnable() override;
    void LateUpdate() override;
};

}  // namespace game
