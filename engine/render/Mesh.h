#pragma once
// Shared meshes by name: the primitives ("Cube", "Sphere", "Capsule",
// "Cylinder", "Plane", "Quad") are always there; placeholder models are
// registered by scene data with their local bounds. The registry lives for
// the whole process and never frees a mesh, so a const Mesh* stays valid.
#include <string>
#include <string_view>
#include <vector>

#include "engine/physics/Bounds.h"

namespace engine {

enum class MeshShape { Cube, Sphere, Capsule, Cylinder, Plane, Quad, Model };

class Mesh {
public:
    Mesh(std::string name, MeshShape shape, const Bounds& bounds) : name_(std::move(name)), shape_(shape), bounds_(bounds) {}

    const std::string& name() const { return name_; }
    MeshShape shape() const { return shape_; }
    // Local space.
    const Bounds& bounds() const { return bounds_; }

    // Null for an unknown name.
    static const Mesh* Find(std::string_view name);
    // A placeholder model (drawn as a box of its bounds); re-registering a
    // name updates its bounds. Primitives cannot be replaced.
    static const Mesh* Register(std::string name, const Bounds& bounds);
    static std::vector<const Mesh*> All();

private:
    std::string name_;
    MeshShape shape_;
    Bounds bounds_;
};

}  // namespace engine
