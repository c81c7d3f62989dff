#pragma once
// A walking slime of the slime boss's summon: it walks along its own forward
// direction (turned toward the runner when summoned) at moveSpeed. The
// runner's shots destroy it (its root is tagged "SlimeObstacle"). Gone after 8 s.
#include "engine/core/Component.h"

namespace game {

class SlimeMinion : public engine::Component {
public:
    static constexpr float kLifetime = 8.f;

    float moveSpeed = 2.f;  // units per second

    void Start() override;
    void Update() override;
};

}  // namespace game
