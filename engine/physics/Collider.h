#pragma once
// Base of the box, sphere and capsule colliders. A collider takes part in
// physics while it is enabled on an active object: it registers with the
// world's PhysicsWorld in OnEnable and leaves in OnDisable/OnDestroy.
// Sizes are local; the transform's world scale (lossyScale) applies.
#include <cstdint>
#include <memory>

#include "engine/core/Transform.h"
#include "engine/physics/Bounds.h"

class btCollisionObject;
class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool on) { isTrigger_ = on; }
    Vec3 center() const { return center_; }
    void SetCenter(const Vec3& c);

    // World-space box around the collider at its transform's current pose.
    Bounds bounds() const;
    // The Rigidbody on this object or the nearest parent that has one.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    enum class ShapeKind { Box, Sphere, Capsule };
    // The shape placed in the world: scaled dimensions, world centre and rotation.
    struct WorldShape {
        ShapeKind kind = ShapeKind::Box;
        Vec3 center{0.f};
        Quat rotation = QuatIdentity();
        Vec3 halfExtents{0.f};   // box
        float radius = 0.f;      // sphere, capsule
        float halfSegment = 0.f;  // capsule: half the distance between its end spheres' centres (Y)
    };
    WorldShape ComputeWorldShape() const;
    // The shape as last placed in the collision world.
    const WorldShape& synced() const { return synced_; }

protected:
    // Fills kind and dimensions from the transform's world scale.
    virtual void ScaledShape(const Vec3& lossyScale, WorldShape& out) const = 0;
    // Size-like fields changed: the physics copy is rebuilt before the next step or query.
    void MarkShapeDirty();

private:
    friend class PhysicsWorld;
    void ApplyShapeToBody();

    bool isTrigger_ = false;
    Vec3 center_{0.f};

    // Physics state, owned here, driven by PhysicsWorld.
    PhysicsWorld* physics_ = nullptr;
    uint32_t serial_ = 0;  // unique per registration; 0 while not registered
    int index_ = -1;       // slot in PhysicsWorld's collider list
    bool shapeDirty_ = true;
    Mat4 syncedMatrix_{0.f};
    WorldShape synced_;
    std::unique_ptr<btCollisionObject> body_;
    std::unique_ptr<btCollisionShape> shape_;
};

}  // namespace engine
