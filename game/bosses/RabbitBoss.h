#pragma once
// The rabbit boss. It does not follow the runner: it stands on the track and
// every jumpInterval seconds leaps in one second into the runner's lane some
// way ahead (the larger of 1.2 times the runner's speed and 25 units), lands
// with a blast and the "GroundHit" effect, and waits while the runner closes
// in. A rabbit the runner has passed leaps from behind with its box collider
// off, through the runner, 50 units further. It never touches the obstacle
// flag: obstacles keep coming during its fight.
#include "engine/core/Ref.h"
#include "game/bosses/BossBase.h"

namespace engine {
class Animator;
class BoxCollider;
}  // namespace engine

namespace game {

class RabbitBoss : public BossBase {
public:
    static const BossProfile kProfile;
    static constexpr float kLeapSeconds = 1.f;
    static constexpr float kLeadFactor = 1.2f;
    static constexpr float kMinLead = 25.f;
    static constexpr float kBehindExtra = 50.f;

    float jumpInterval = 3.f;  // seconds before each leap
    engine::Ref<engine::Animator> rabbitAnim;
    engine::Vec3 jumpLoc{0.f};  // the current leap's landing point
    float maxHealth = 140.f;
    float delayAnim = 0.2f;  // seconds from the leap animation to the leap

    int calBossLevel() { return ComputeLevel(); }

    // The landing point of a leap from `rabbit` with the runner at `runner`.
    static engine::Vec3 LeapTarget(const engine::Vec3& rabbit, const engine::Vec3& runner, float forwardSpeed);

    engine::Routine JumpLoop();
    engine::Routine JumpTo(float duration);

    const BossProfile& Profile() const override { return kProfile; }
    float& MaxHealth() override { return maxHealth; }
    engine::Animator* Anim() const override { return rabbitAnim.get(); }

    RabbitBoss() { bossHealth = 140.f; }

    void OnEnable() override;

protected:
    void OnDeath() override;

private:
    void SetBody(bool on);
};

}  // namespace game
