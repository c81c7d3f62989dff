#pragma once
// Spins its object in place: rotateAxis x rotateSpeed degrees a second about
// the object's own axes. The pickups spin this way so they read from afar.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace game {

class RotateHandle : public engine::Component {
public:
    engine::Vec3 rotateAxis{0.f, 1.f, 0.f};  // in the object's own frame
    float rotateSpeed = 360.f;               // degrees per second

    void Update() override;
};

}  // namespace game
