#pragma once
// Scene queries on the current world's PhysicsWorld. They see every pose set
// since the last physics step. Without a current world they find nothing.
#include <cstdint>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;

class Physics {
public:
    // Nearest hit within maxDistance (world units) along dir. Hits triggers;
    // skips colliders that contain the origin; never hits layer "Ignore Raycast".
    static bool Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit* hit = nullptr,
                        uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
    static bool CheckSphere(const Vec3& center, float radius, uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                                uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
    // Non-allocating once `results` has grown: clears it, fills it, returns the count.
    static size_t OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results,
                                uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
};

}  // namespace engine
