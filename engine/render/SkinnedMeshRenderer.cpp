/*
 * Resolves the mesh by its stored name on each call, falling back to the object's MeshFilter.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/render/Mesh.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshFilter.h"

namespace engine {

const Mesh* SkinnedMeshRenderer::sharedMesh() const { return meshName.empty() ? nullptr : Mesh::Find(meshName); }

void SkinnedMeshRenderer::SetSharedMesh(const Mesh* mesh) { meshName = mesh ? mesh->name() : std::string(); }

const Mesh* SkinnedMeshRenderer::mesh() const {
    // The fallback also applies when a name is set but the lookup gives null.
    if (const Mesh* m = sharedMesh()) return m;
    const MeshFilter* f = GetComponent<MeshFilter>();
    return f ? f->sharedMesh() : nullptr;
}

}  // namespace engine
