/*
 * Stores only the mesh's name and looks it up in the registry on each call; a null mesh is stored
 * as an empty name.
 */
#include "engine/render/MeshFilter.h"

#include "engine/render/Mesh.h"

namespace engine {

const Mesh* MeshFilter::sharedMesh() const { return meshName.empty() ? nullptr : Mesh::Find(meshName); }

void MeshFilter::SetSharedMesh(const Mesh* mesh) { meshName = mesh ? mesh->name() : std::string(); }

}  // namespace engine
