/*
 * Turns a box's local size into world half extents, made positive so that a mirrored scale still
 * works.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

namespace engine {

void BoxCollider::SetSize(const Vec3& s) {
    size_ = s;
    MarkShapeDirty();
}

void BoxCollider::ScaledShape(const Vec3& lossyScale, WorldShape& out) const {
    out.kind = ShapeKind::Box;
    out.halfExtents = glm::abs(size_ * lossyScale) * 0.5f;
}

}  // namespace engine
