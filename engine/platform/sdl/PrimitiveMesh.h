#pragma once
// Triangle meshes of the primitive shapes, in the engine's sizes: Cube 1x1x1,
// Sphere diameter 1, Capsule and Cylinder diameter 1 and height 2 along Y,
// Plane 10x10 in XZ facing +Y, Quad 1x1 in XY facing -Z; all centred on the
// origin. A placeholder model is drawn as the cube scaled to its bounds.
// Every triangle winds clockwise seen from the side its normals point to (the
// renderer culls the faces turned away on the closed shapes).
#include <cstdint>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

struct PrimitiveMesh {
    // Per vertex: position xyz, normal xyz.
    std::vector<float> vertices;
    std::vector<uint32_t> indices;

    static constexpr int kFloatsPerVertex = 6;
    int vertexCount() const { return static_cast<int>(vertices.size()) / kFloatsPerVertex; }

    // The round shapes (sphere, capsule, cylinder) have `segments` faces
    // around (their rings follow in proportion); the others ignore it.
    static constexpr int kFullSegments = 24;
    static PrimitiveMesh Build(MeshShape shape, int segments = kFullSegments);
};

}  // namespace engine
