#pragma once
// A hostile runner on a running-pool template: every frame, in every state,
// it runs along its facing at the runner's forward speed / 1.2, hops over
// whatever its forward ray meets, settles on the ground its downward ray
// finds below its front, and turns towards the runner. Hits and removal by
// shots belong to the hit handling; this only moves.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class GameObject;
}

namespace game {

class EnemyScript : public engine::Component {
public:
    static constexpr float kSpeedDivisor = 1.2f;
    static constexpr float kRayHeight = 0.6f;       // forward ray above the feet
    static constexpr float kGroundRayAhead = 0.5f;  // ground ray origin ahead of the feet ...
    static constexpr float kGroundRayUp = 0.1f;     // ... and above them
    static constexpr float kSettleTolerance = 0.05f;
    static constexpr float kTurnRate = 3.f;         // fraction of the remaining angle per second
    static constexpr float kTurnMinDistance = 0.5f;

    float moveSpeed = 0.f;  // set every frame
    float checkDistance = 2.5f;
    float groundRayDistance = 2.2f;
    float jumpForce = 9.f;
    float gravity = -20.f;
    float verticalVelocity = 0.f;
    bool isJumping = false;

    // Hop, gravity, ground settle and the move along `facing` for one frame of
    // `dt` seconds; shared with the harmless runner.
    struct Motion {
        float moveSpeed, checkDistance, groundRayDistance, jumpForce, gravity;
    };
    static void Step(engine::Transform& body, const Motion& motion, float& verticalVelocity, bool& isJumping,
                     float dt);
    // Turns `body` towards `target` in the horizontal plane by kTurnRate * dt
    // of the remaining angle, unless it is within 0.5.
    static void TurnTowards(engine::Transform& body, const engine::Vec3& target, float dt);
    // The run context's player, or null.
    static engine::GameObject* FindPlayer();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::GameObject> player_;
};

}  // namespace game
