/*
 * Keeps one Bullet object and one shape per collider and feeds them in two stages.
 * ComputeWorldShape turns local sizes and the transform into a finite world shape, which
 * PhysicsWorld stores in synced_; ApplyShapeToBody then pushes synced_ into Bullet. The centre
 * setter only flags the shape as stale, and the copying waits for PhysicsWorld's sync. bounds()
 * works from the live transform instead of synced_.
 */
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {
// Bullet's narrowphase needs a non-degenerate shape; bounds keep the true size.
constexpr float kMinBulletDimension = 1e-4f;

float Finite(float v) { return std::isfinite(v) ? v : 0.f; }
Vec3 Finite(const Vec3& v) { return Vec3(Finite(v.x), Finite(v.y), Finite(v.z)); }
}  // namespace

Collider::Collider() : body_(std::make_unique<btCollisionObject>()) {
    // PhysicsWorld gets from a Bullet object back to its collider through this pointer.
    body_->setUserPointer(this);
}

Collider::~Collider() {
    // Unregister nulls physics_, so this does nothing after OnDisable or OnDestroy. Here body_
    // still exists, as removal from the world requires.
    if (physics_) physics_->Unregister(*this);
}

void Collider::SetCenter(const Vec3& c) {
    center_ = c;
    MarkShapeDirty();
}

void Collider::MarkShapeDirty() {
    shapeDirty_ = true;
    // A size edit changes no transform, so without this flag SyncTransforms could return early and
    // never look at shapeDirty_.
    if (physics_) physics_->MarkShapesDirty();
}

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

void Collider::OnEnable() {
    if (World* w = World::currentOrNull()) w->GetSystem<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    if (physics_) physics_->Unregister(*this);
}

void Collider::OnDestroy() {
    if (physics_) physics_->Unregister(*this);
}

Collider::WorldShape Collider::ComputeWorldShape() const {
    const Transform& t = transform();
    WorldShape s;
    ScaledShape(t.lossyScale(), s);
    s.halfExtents = Finite(s.halfExtents);
    s.radius = Finite(s.radius);
    s.halfSegment = Finite(s.halfSegment);
    s.center = Finite(t.TransformPoint(center_));
    Quat q = t.rotation();
    s.rotation = std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)
                     ? q
                     : QuatIdentity();
    return s;
}

Bounds Collider::bounds() const {
    WorldShape s = ComputeWorldShape();
    glm::mat3 r = glm::mat3_cast(s.rotation);
    Vec3 extents(0.f);
    switch (s.kind) {
        case ShapeKind::Box:
            // Sums the box's rotated axes: half extents (2, 1, 1) turned 90 degrees about Z give
            // (1, 2, 1).
            for (int i = 0; i < 3; ++i) extents += glm::abs(r[i]) * s.halfExtents[i];
            break;
        case ShapeKind::Sphere:
            extents = Vec3(s.radius);
            break;
        case ShapeKind::Capsule:
            // Only the core segment turns; the radius reaches equally far along every axis.
            extents = glm::abs(r[1]) * s.halfSegment + Vec3(s.radius);
            break;
    }
    return Bounds(s.center, extents * 2.f);
}

void Collider::ApplyShapeToBody() {
    const WorldShape& s = synced_;
    switch (s.kind) {
        case ShapeKind::Box: {
            btVector3 half(std::max(s.halfExtents.x, kMinBulletDimension), std::max(s.halfExtents.y, kMinBulletDimension),
                           std::max(s.halfExtents.z, kMinBulletDimension));
            if (!shape_) {
                shape_ = std::make_unique<btBoxShape>(half);
            } else {
                // The cast relies on a collider reporting the same kind for its whole life.
                auto* box = static_cast<btBoxShape*>(shape_.get());
                if (box->getHalfExtentsWithMargin() != half) {
                    // The margin may shrink here, so it is read afterwards: Bullet's implicit
                    // dimensions are the half extents less the margin.
                    box->setSafeMargin(half);
                    btScalar m = box->getMargin();
                    box->setImplicitShapeDimensions(half - btVector3(m, m, m));
                }
            }
            break;
        }
        case ShapeKind::Sphere: {
            btScalar r = std::max(s.radius, kMinBulletDimension);
            if (!shape_)
                shape_ = std::make_unique<btSphereShape>(r);
            else if (static_cast<btSphereShape*>(shape_.get())->getRadius() != r)
                static_cast<btSphereShape*>(shape_.get())->setUnscaledRadius(r);
            break;
        }
        case ShapeKind::Capsule: {
            btScalar r = std::max(s.radius, kMinBulletDimension);
            btScalar h = 2.f * s.halfSegment;
            if (!shape_) {
                shape_ = std::make_unique<btCapsuleShape>(r, h);
            } else {
                auto* cap = static_cast<btCapsuleShape*>(shape_.get());
                if (cap->getRadius() != r || cap->getHalfHeight() * 2.f != h) {
                    // A capsule's margin is its radius and cannot be set: rebuild in place
                    // so the collision object's shape pointer stays valid.
                    cap->~btCapsuleShape();
                    new (cap) btCapsuleShape(r, h);
                }
            }
            break;
        }
    }
    // Needed only after the first build, since later size changes edit the shape in place.
    if (body_->getCollisionShape() != shape_.get()) body_->setCollisionShape(shape_.get());
    body_->setWorldTransform(btTransform(btQuaternion(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w),
                                         btVector3(s.center.x, s.center.y, s.center.z)));
}

}  // namespace engine
