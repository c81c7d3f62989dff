/*
 * Builds the triangle lists of the primitive shapes on the CPU. Build picks the shape and drives a
 * Builder, whose methods append to one growing mesh: Face for flat sides, Lathe for round walls
 * and Disc for caps. These parts share no vertices, so each keeps its own normals and the edges
 * between them stay sharp. The order of the corners decides the winding, so a new part has to keep
 * it clockwise seen from its normal's side.
 */
#include "engine/platform/sdl/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    PrimitiveMesh m;
    uint32_t Vertex(Vec3 p, Vec3 n) {
        m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        return static_cast<uint32_t>(m.vertexCount() - 1);
    }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { m.indices.insert(m.indices.end(), {a, b, c, a, c, d}); }

    // u and v are half-edges, so the face is twice as long each way. The winding comes out
    // clockwise when u cross v points against n: for the cube's +X face, Z cross Y is -X.
    void Face(Vec3 center, Vec3 u, Vec3 v, Vec3 n) {
        uint32_t a = Vertex(center - u - v, n), b = Vertex(center + u - v, n), c = Vertex(center + u + v, n),
                 d = Vertex(center - u + v, n);
        Quad(a, b, c, d);
    }

    // A surface of revolution around Y from (radius(t), y(t)) for t in 0..1, bottom to top.
    template <class Profile>
    void Lathe(int rings, int segments, Profile profile) {
        uint32_t first = static_cast<uint32_t>(m.vertexCount());
        for (int r = 0; r <= rings; ++r) {
            float t = static_cast<float>(r) / rings;
            auto [radius, y, nr, ny] = profile(t);
            // The first and last columns lie at the same place, so the quads need no wrap-around
            // index: 24 segments give 25 vertices a ring.
            for (int s = 0; s <= segments; ++s) {
                float a = 2.f * kPi * static_cast<float>(s) / segments;
                float cx = std::cos(a), sz = std::sin(a);
                // The tiny upward term keeps a zero normal from being normalised to NaN.
                Vertex(Vec3(radius * cx, y, radius * sz), glm::normalize(Vec3(nr * cx, ny, nr * sz) + Vec3(0.f, 1e-9f, 0.f)));
            }
        }
        const uint32_t row = static_cast<uint32_t>(segments + 1);
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                uint32_t a = first + r * row + s;
                // Clockwise from outside because the angle runs from +X to +Z and the rings rise;
                // a profile going top to bottom would turn the faces inside out.
                Quad(a, a + 1, a + row + 1, a + row);
            }
    }

    void Disc(float y, float radius, int segments, float ny) {
        uint32_t c = Vertex(Vec3(0.f, y, 0.f), Vec3(0.f, ny, 0.f));
        uint32_t first = static_cast<uint32_t>(m.vertexCount());
        for (int s = 0; s <= segments; ++s) {
            float a = 2.f * kPi * static_cast<float>(s) / segments;
            Vertex(Vec3(radius * std::cos(a), y, radius * std::sin(a)), Vec3(0.f, ny, 0.f));
        }
        // Clockwise seen from the side the normal points to, as every other face.
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = first + s, b = first + s + 1;
            if (ny > 0.f)
                m.indices.insert(m.indices.end(), {c, a, b});
            else
                m.indices.insert(m.indices.end(), {c, b, a});
        }
    }
};

struct Ring {
    float radius, y, nr, ny;
};

}  // namespace

PrimitiveMesh PrimitiveMesh::Build(MeshShape shape, int segments) {
    // Keeps the ring counts and the divisors above zero: 6 segments still give a sphere 4 rings.
    segments = std::max(segments, 6);
    Builder b;
    const float h = 0.5f;
    switch (shape) {
        case MeshShape::Cube:
        case MeshShape::Model:
            b.Face(Vec3(h, 0, 0), Vec3(0, 0, h), Vec3(0, h, 0), Vec3(1, 0, 0));
            b.Face(Vec3(-h, 0, 0), Vec3(0, h, 0), Vec3(0, 0, h), Vec3(-1, 0, 0));
            b.Face(Vec3(0, h, 0), Vec3(h, 0, 0), Vec3(0, 0, h), Vec3(0, 1, 0));
            b.Face(Vec3(0, -h, 0), Vec3(0, 0, h), Vec3(h, 0, 0), Vec3(0, -1, 0));
            b.Face(Vec3(0, 0, h), Vec3(0, h, 0), Vec3(h, 0, 0), Vec3(0, 0, 1));
            b.Face(Vec3(0, 0, -h), Vec3(h, 0, 0), Vec3(0, h, 0), Vec3(0, 0, -1));
            break;
        case MeshShape::Sphere:
            b.Lathe(segments * 2 / 3, segments, [](float t) {
                float a = kPi * (t - 0.5f);
                return Ring{0.5f * std::cos(a), 0.5f * std::sin(a), std::cos(a), std::sin(a)};
            });
            break;
        case MeshShape::Capsule:
            // Hemispheres of radius 0.5 joined by a cylinder from y -0.5 to 0.5.
            b.Lathe(segments * 5 / 6, segments, [](float t) {
                // 24 segments give 20 rings, so rows 8 and 12 fall on t 0.4 and 0.6, where the
                // hemispheres meet the cylinder. A ring count that is not a multiple of 5 has no
                // rows at these joints.
                if (t <= 0.4f) {
                    float a = kPi * 0.5f * (t / 0.4f - 1.f);
                    return Ring{0.5f * std::cos(a), -0.5f + 0.5f * std::sin(a), std::cos(a), std::sin(a)};
                }
                if (t >= 0.6f) {
                    float a = kPi * 0.5f * ((t - 0.6f) / 0.4f);
                    return Ring{0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a), std::cos(a), std::sin(a)};
                }
                return Ring{0.5f, -0.5f + (t - 0.4f) / 0.2f, 1.f, 0.f};
            });
            break;
        case MeshShape::Cylinder:
            b.Lathe(1, segments, [](float t) { return Ring{0.5f, -1.f + 2.f * t, 1.f, 0.f}; });
            b.Disc(1.f, 0.5f, segments, 1.f);
            b.Disc(-1.f, 0.5f, segments, -1.f);
            break;
        case MeshShape::Plane:
            b.Face(Vec3(0.f), Vec3(5.f, 0, 0), Vec3(0, 0, 5.f), Vec3(0, 1, 0));
            break;
        case MeshShape::Quad:
            b.Face(Vec3(0.f), Vec3(h, 0, 0), Vec3(0, h, 0), Vec3(0, 0, -1));
            break;
    }
    // A member of a local is not moved on return by itself; without the explicit move both arrays
    // would be copied.
    return std::move(b.m);
}

}  // namespace engine
