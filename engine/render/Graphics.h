#pragma once
// Immediate draws recorded for this frame. The RenderSystem keeps them until
// the start of the next frame; the desktop draws them after the frame.
#include <string_view>

#include "engine/core/Transform.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;

class Graphics {
public:
    // The most instances one call draws; larger counts are cut to it with a warning.
    static constexpr int kMaxInstances = 1023;

    // Copies the matrices (object to world). A null mesh or material, an
    // unknown mesh name or a null matrix array is a warning and no draw.
    static void DrawMeshInstanced(const Mesh* mesh, const MaterialPtr& material, const Mat4* matrices, int count);
    static void DrawMeshInstanced(std::string_view meshName, const MaterialPtr& material, const Mat4* matrices,
                                  int count);
};

}  // namespace engine
