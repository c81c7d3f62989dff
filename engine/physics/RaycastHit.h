#pragma once
#include "engine/core/Transform.h"

namespace engine {

class Collider;

struct RaycastHit {
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0.f;  // from the ray's origin, world units
    // Valid until the collider is destroyed; keep a Ref across frames.
    Collider* collider = nullptr;
};

}  // namespace engine
