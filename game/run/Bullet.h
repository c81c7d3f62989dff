#pragma once
// One shot, on the shot template (tag "Bullet", trigger collider, kinematic
// rigid body). It flies along world +z at its own speed plus the runner's
// forward speed taken when it starts, in every game state, and removes the
// first obstacle root or slime minion it touches. Bosses recognise the tag
// and handle their own contact. RefHolder.passiveShoot creates it and
// destroys it 3 s later.
#include "engine/core/Component.h"

namespace game {

class Bullet : public engine::Component {
public:
    float speed = 50.f;  // units per second, on top of the runner's speed

    // The runner's forward speed this shot took when it started.
    float baseSpeed() const { return baseSpeed_; }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    float baseSpeed_ = 0.f;
};

}  // namespace game
