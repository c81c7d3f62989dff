#pragma once
// Draws the mesh of the MeshFilter on its object.
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
public:
    const Mesh* mesh() const override;
};

}  // namespace engine
