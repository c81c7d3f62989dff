/*
 * Checks instanced draw requests and passes them to the current World's RenderSystem. The overload
 * taking a name resolves it to a mesh first, then goes through the same checks as the pointer one.
 */
#include "engine/render/Graphics.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Graphics::DrawMeshInstanced(const Mesh* mesh, const MaterialPtr& material, const Mat4* matrices, int count) {
    // Tested before the pointers, so an empty batch returns silently even with null arguments.
    if (count <= 0) return;
    if (!mesh || !material || !matrices) {
        Log::Warning("Graphics.DrawMeshInstanced: missing mesh, material or matrices; nothing drawn");
        return;
    }
    if (count > kMaxInstances) {
        Log::Warning("Graphics.DrawMeshInstanced: " + std::to_string(count) + " instances cut to " +
                     std::to_string(kMaxInstances));
        // The first kMaxInstances matrices are kept: of 1500, the last 477 are not drawn.
        count = kMaxInstances;
    }
    World::current().GetSystem<RenderSystem>().RecordInstanced(*mesh, material, matrices, count);
}

void Graphics::DrawMeshInstanced(std::string_view meshName, const MaterialPtr& material, const Mat4* matrices,
                                 int count) {
    const Mesh* mesh = Mesh::Find(meshName);
    if (!mesh) {
        Log::Warning("Graphics.DrawMeshInstanced: no mesh '" + std::string(meshName) + "'; nothing drawn");
        return;
    }
    DrawMeshInstanced(mesh, material, matrices, count);
}

}  // namespace engine
