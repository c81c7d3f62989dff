/*
 * Decides whether a world box can appear on screen. The constructor turns the matrix into six
 * planes facing inwards; Visible widens the box through Bent, then tests it against them and the
 * distance limit.
 */
#include "engine/platform/sdl/ViewCull.h"

#include <algorithm>
#include <cmath>

namespace engine {

ViewCull::ViewCull(const Mat4& m, const Vec3& cameraPosition, float side, float back, float farDistance)
    : camera_(cameraPosition), side_(side), back_(back), far_(farDistance) {
    // Rows of the matrix (glm is column-major: m[column][row]).
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const float len = glm::length(Vec3(planes[i]));
        planes_[i] = len > 0.f ? planes[i] / len : planes[i];
    }
}

Bounds ViewCull::Bent(const Bounds& world) const {
    const float d0 = world.min().z - camera_.z, d1 = world.max().z - camera_.z;
    // A box spanning the camera's z has its smallest shift at zero: offsets -2 and 5 give 0 to 25,
    // while 3 and 5 give 9 to 25.
    const float lo = (d0 <= 0.f && d1 >= 0.f) ? 0.f : std::min(d0 * d0, d1 * d1);
    const float hi = std::max(d0 * d0, d1 * d1);
    Vec3 mn = world.min(), mx = world.max();
    mn.x += std::min(side_ * lo, side_ * hi);
    mx.x += std::max(side_ * lo, side_ * hi);
    mn.y += std::min(back_ * lo, back_ * hi);
    mx.y += std::max(back_ * lo, back_ * hi);
    Bounds b;
    b.center = (mn + mx) * 0.5f;
    b.extents = (mx - mn) * 0.5f;
    return b;
}

bool ViewCull::Visible(const Bounds& world) const {
    const Bounds b = Bent(world);
    for (const Vec4& p : planes_) {
        // The box's half-size along the plane normal. Only a box wholly behind one plane is
        // rejected, so some near the frustum's corners are kept.
        const float reach = std::abs(p.x) * b.extents.x + std::abs(p.y) * b.extents.y + std::abs(p.z) * b.extents.z;
        if (glm::dot(Vec3(p), b.center) + p.w < -reach) return false;
    }
    // Nearest point of the box to the camera.
    const Vec3 nearest = glm::clamp(camera_, b.min(), b.max());
    return glm::length(nearest - camera_) <= far_;
}

}  // namespace engine
