#pragma once
// Which world boxes can show on screen: the camera's frustum (planes taken
// from its view-projection matrix) tested against a box moved by the
// curved-world bend. The bend shifts a point at dz = z - camera z by
// (side * dz^2, back * dz^2, 0), so a box is first widened by the range of
// that shift over its z extent; a box the bend carries into view is kept.
// `farDistance` cuts at a distance from the camera closer than the far
// plane (the fog's end: past it a surface has the sky's horizon colour).
#include "engine/core/Transform.h"
#include "engine/physics/Bounds.h"

namespace engine {

class ViewCull {
public:
    ViewCull() = default;
    ViewCull(const Mat4& viewProj, const Vec3& cameraPosition, float side, float back, float farDistance);

    // The box as the bend draws it (a box around every shifted point).
    Bounds Bent(const Bounds& world) const;
    bool Visible(const Bounds& world) const;

private:
    Vec4 planes_[6]{};
    Vec3 camera_{0.f};
    float side_ = 0.f, back_ = 0.f, far_ = 1e30f;
};

}  // namespace engine
