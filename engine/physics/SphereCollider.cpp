/*
 * Turns a local radius into a world-space sphere: radius 0.5 under scale (1, -3, 2) gives 0.5 * 3
 * = 1.5.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SphereCollider::SetRadius(float r) {
    radius_ = r;
    MarkShapeDirty();
}

void SphereCollider::ScaledShape(const Vec3& lossyScale, WorldShape& out) const {
    Vec3 s = glm::abs(lossyScale);
    out.kind = ShapeKind::Sphere;
    out.radius = std::abs(radius_) * std::max({s.x, s.y, s.z});
}

}  // namespace engine
