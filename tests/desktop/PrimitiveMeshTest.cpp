// The primitive shapes' triangles, without a GL context: the renderer culls
// the faces of closed shapes that turn away from the camera, so a triangle
// wound the wrong way would vanish from the screen.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/platform/sdl/PrimitiveMesh.h"

namespace engine {
namespace {

TEST(PrimitiveMesh, EveryTriangleWindsClockwiseSeenFromWhereItsNormalsPoint) {
    const struct {
        const char* name;
        MeshShape shape;
    } shapes[] = {{"cube", MeshShape::Cube},         {"sphere", MeshShape::Sphere}, {"capsule", MeshShape::Capsule},
                  {"cylinder", MeshShape::Cylinder}, {"plane", MeshShape::Plane},   {"quad", MeshShape::Quad}};
    for (const auto& s : shapes) {
        const PrimitiveMesh m = PrimitiveMesh::Build(s.shape);
        ASSERT_FALSE(m.indices.empty()) << s.name;
        auto at = [&](uint32_t i, int offset) {
            const float* v = m.vertices.data() + static_cast<size_t>(i) * PrimitiveMesh::kFloatsPerVertex + offset;
            return Vec3(v[0], v[1], v[2]);
        };
        int wrong = 0, degenerate = 0;
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
            // Counter-clockwise seen from the tip of this vector.
            const Vec3 winding = glm::cross(at(b, 0) - at(a, 0), at(c, 0) - at(a, 0));
            if (glm::length(winding) < 1e-7f) {
                ++degenerate;  // the poles of a sphere's rings
                continue;
            }
            const Vec3 normal = at(a, 3) + at(b, 3) + at(c, 3);
            if (glm::dot(winding, normal) >= 0.f) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << s.name << ": triangles wound counter-clockwise seen from outside";
        EXPECT_LT(degenerate, static_cast<int>(m.indices.size() / 3)) << s.name;
    }
}

}  // namespace
}  // namespace engine
