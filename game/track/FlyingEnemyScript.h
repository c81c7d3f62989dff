#pragma once
// A flier on the flying-pool template: while Playing it cruises along its
// facing at a fixed height, turning towards the runner when isRotate is set.
// DisableTemporarily keeps it away for cooldownTime seconds: while the
// cooldown holds, it hides itself again whenever it is shown.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class GameObject;
}

namespace game {

class FlyingEnemyScript : public engine::Component {
public:
    float moveSpeed = 7.f;
    float flightHeight = 15.f;
    bool isRotate = false;
    float cooldownTime = 15.f;  // seconds
    bool isOnCooldown = false;

    // Puts it at the x and z of `newPosition`, at flightHeight.
    void TeleportTo(const engine::Vec3& newPosition);
    // Hides a shown flier and starts its cooldown; nothing when hidden.
    void DisableTemporarily();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::GameObject> player_;
};

}  // namespace game
