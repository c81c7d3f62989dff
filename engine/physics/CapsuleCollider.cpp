/*
 * Reduces a capsule's full height to the core segment between its cap centres.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    MarkShapeDirty();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    MarkShapeDirty();
}

void CapsuleCollider::ScaledShape(const Vec3& lossyScale, WorldShape& out) const {
    Vec3 s = glm::abs(lossyScale);
    out.kind = ShapeKind::Capsule;
    out.radius = std::abs(radius_) * std::max(s.x, s.z);
    float h = std::abs(height_) * s.y;
    // Defaults at scale 1 give 2 * 0.5 - 0.5 = 0.5; short heights clamp to 0.
    out.halfSegment = std::max(0.f, h * 0.5f - out.radius);
}

}  // namespace engine
