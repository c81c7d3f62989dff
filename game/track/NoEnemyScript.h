#pragma once
// A harmless runner (an animal, a car): while Playing it runs straight along
// its facing at its own constant speed and hops over what its forward ray
// meets, like the hostile runner but without turning. Paused or game-over
// runners stand still.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace game {

class NoEnemyScript : public engine::Component {
public:
    float moveSpeed = 7.f;
    float checkDistance = 1.f;
    float jumpForce = 8.f;
    float gravity = -20.f;
    float groundRayDistance = 2.2f;
    float verticalVelocity = 0.f;
    bool isJumping = false;

    // Puts it at `newPosition` with no vertical speed and no hop (scene bindings).
    void TeleportTo(const engine::Vec3& newPosition);

    void Update() override;
};

}  // namespace game
