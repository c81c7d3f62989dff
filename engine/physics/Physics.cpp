/*
 * Looks up the current world's PhysicsWorld afresh on each call and forwards the query to it, so
 * no pointer outlives a change of world.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {
PhysicsWorld* CurrentPhysics() {
    World* w = World::currentOrNull();
    return w ? &w->GetSystem<PhysicsWorld>() : nullptr;
}
}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit* hit, uint32_t layerMask) {
    PhysicsWorld* p = CurrentPhysics();
    // On a false result hit keeps whatever the caller had in it.
    return p && p->Raycast(origin, dir, maxDistance, hit, layerMask);
}

bool Physics::CheckSphere(const Vec3& center, float radius, uint32_t layerMask) {
    PhysicsWorld* p = CurrentPhysics();
    return p && p->CheckSphere(center, radius, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask) {
    std::vector<Collider*> out;
    OverlapSphere(center, radius, out, layerMask);
    return out;
}

size_t Physics::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results, uint32_t layerMask) {
    // Cleared here as well, because without a current world PhysicsWorld's own clearing never runs
    // and old results would remain.
    results.clear();
    PhysicsWorld* p = CurrentPhysics();
    return p ? p->OverlapSphere(center, radius, results, layerMask) : 0;
}

}  // namespace engine
