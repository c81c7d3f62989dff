#pragma once
// Holds the shared mesh a MeshRenderer on the same object draws, by name.
#include <string>

#include "engine/core/Component.h"

namespace engine {

class Mesh;

class MeshFilter : public Component {
public:
    std::string meshName;

    // Null when the name is not a registered mesh.
    const Mesh* sharedMesh() const;
    void SetSharedMesh(const Mesh* mesh);
};

}  // namespace engine
