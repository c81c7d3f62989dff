#pragma once
// The world's collision service, on Bullet's collision world (no dynamics:
// every motion is scripted by setting transforms). Enabled colliders on
// active objects are registered here. After each FixedUpdate pass the physics
// step brings moved colliders up to date, finds the pairs that start to
// overlap and delivers OnTriggerEnter to every component of both objects
// when at least one collider is a trigger and at least one side has a
// Rigidbody. The static Physics queries run here too.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/System.h"
#include "engine/core/Transform.h"
#include "engine/core/Layers.h"
#include "engine/physics/RaycastHit.h"

struct btBroadphasePair;
class btCollisionDispatcher;
struct btDispatcherInfo;

namespace engine {

class Collider;
class GameObject;
class World;

class PhysicsWorld : public System {
public:
    explicit PhysicsWorld(World&);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void PhysicsStep() override;

    // Copies the pose and shape of every collider that changed since the last
    // sync into the collision world. Queries and the step call it.
    void SyncTransforms();

    // Nearest hit along dir (normalised here) within maxDistance. Triggers are
    // hit; colliders containing the origin and layer "Ignore Raycast" are not.
    bool Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit* hit,
                 uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
    // Colliders (triggers included) on the mask's layers touching the sphere.
    bool CheckSphere(const Vec3& center, float radius, uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
    // Clears `results` and fills it, keeping its capacity; returns the count.
    size_t OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results,
                         uint32_t layerMask = LayerMask::kDefaultRaycastLayers);

    size_t colliderCount() const { return colliders_.size(); }

    // Used by Collider.
    void Register(Collider& c);
    void Unregister(Collider& c);
    void MarkShapesDirty() { shapesDirty_ = true; }
    // Used by Rigidbody: objects carrying one (counted, an object may carry two).
    void AddBody(const GameObject& go);
    void RemoveBody(const GameObject& go);
    // The nearest object at or above c's that carries a Rigidbody, or null.
    const GameObject* BodyOwner(const Collider& c) const;

    struct Impl;

private:
    bool SyncCollider(Collider& c, bool force);
    bool PairReports(const Collider& a, const Collider& b) const;
    template <class F>
    void ForEachSphereCandidate(const Vec3& center, float radius, uint32_t layerMask, F&& f);
    void Deliver();
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

    std::unique_ptr<Impl> impl_;
    std::vector<Collider*> colliders_;
    // Sorted by object: a body added or removed in play moves entries, never
    // allocates once the storage has grown to the most bodies seen.
    std::vector<std::pair<const GameObject*, int>> bodies_;
    std::vector<std::pair<const GameObject*, int>>::iterator BodySlot(const GameObject* go);
    bool HasBody(const GameObject* go) const;
    uint32_t nextSerial_ = 1;
    uint64_t syncedChangeCount_ = ~uint64_t{0};
    bool shapesDirty_ = true;
};

}  // namespace engine
