#pragma once
// A mesh bound to a skeleton: its bone list (in the mesh's bone order) and
// root bone. When it has no mesh of its own it uses the mesh of a MeshFilter
// on its object (its bounds, for culling and lookups).
//
// The body is drawn from its bones: each part is a mesh rigidly skinned to
// one bone (every vertex weighted 1 to that bone), placed by `bind` in the
// bone's space and painted with material slot `materialSlot`. So the figure
// follows whatever poses its bones. Without parts the renderer draws its mesh
// at its own transform, as a mesh renderer does.
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

struct SkinPart {
    int bone = 0;  // index into bones
    std::string meshName;
    Mat4 bind{1.f};  // part to bone space
    int materialSlot = 0;
};

class SkinnedMeshRenderer : public Renderer {
public:
    std::vector<Ref<Transform>> bones;  // an entry may be empty (bone not found)
    Ref<Transform> rootBone;
    std::string meshName;
    std::vector<SkinPart> parts;

    const Mesh* sharedMesh() const;
    void SetSharedMesh(const Mesh* mesh);
    const Mesh* mesh() const override;
};

}  // namespace engine
