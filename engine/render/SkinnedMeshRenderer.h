#pragma once
// A mesh bound to a skeleton: its bone list (in the mesh's bone order) and
// root bone are data; no skinning is computed. When it has no mesh of its own
// it draws the mesh of a MeshFilter on its object.
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
public:
    std::vector<Ref<Transform>> bones;  // an entry may be empty (bone not found)
    Ref<Transform> rootBone;
    std::string meshName;

    const Mesh* sharedMesh() const;
    void SetSharedMesh(const Mesh* mesh);
    const Mesh* mesh() const override;
};

}  // namespace engine
