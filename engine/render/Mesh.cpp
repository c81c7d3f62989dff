/*
 * Keeps the process-wide mesh registry, filled with the primitives when it is first used. The
 * static methods of Mesh take the registry's mutex before they touch the list, and meshes are only
 * ever added or given new bounds.
 */
#include "engine/render/Mesh.h"

#include <memory>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

namespace {
struct Registry {
    std::mutex mutex;
    // Each mesh has its own allocation, so growing the vector does not move it and pointers
    // already handed out stay valid.
    std::vector<std::unique_ptr<Mesh>> meshes;
    Registry() {
        auto add = [&](const char* n, MeshShape s, Vec3 size) {
            meshes.push_back(std::make_unique<Mesh>(n, s, Bounds(Vec3(0.f), size)));
        };
        add("Cube", MeshShape::Cube, Vec3(1.f));
        add("Sphere", MeshShape::Sphere, Vec3(1.f));
        add("Capsule", MeshShape::Capsule, Vec3(1.f, 2.f, 1.f));
        add("Cylinder", MeshShape::Cylinder, Vec3(1.f, 2.f, 1.f));
        add("Plane", MeshShape::Plane, Vec3(10.f, 0.f, 10.f));
        add("Quad", MeshShape::Quad, Vec3(1.f, 1.f, 0.f));
    }
    // Does not lock: the caller must hold the mutex, which Register needs so that its lookup and
    // insertion are one step.
    Mesh* Find(std::string_view name) {
        for (auto& m : meshes)
            if (m->name() == name) return m.get();
        return nullptr;
    }
};
Registry& Meshes() {
    static Registry r;
    return r;
}
}  // namespace

const Mesh* Mesh::Find(std::string_view name) {
    auto& r = Meshes();
    std::lock_guard lock(r.mutex);
    return r.Find(name);
}

const Mesh* Mesh::Register(std::string name, const Bounds& bounds) {
    auto& r = Meshes();
    std::lock_guard lock(r.mutex);
    if (Mesh* m = r.Find(name)) {
        // Only Model entries take new bounds; for a primitive's name the caller gets the unchanged
        // primitive back, not null.
        if (m->shape_ != MeshShape::Model) {
            Log::Warning("Mesh '" + name + "' is a primitive and cannot be replaced");
            return m;
        }
        m->bounds_ = bounds;
        return m;
    }
    r.meshes.push_back(std::make_unique<Mesh>(std::move(name), MeshShape::Model, bounds));
    return r.meshes.back().get();
}

std::vector<const Mesh*> Mesh::All() {
    auto& r = Meshes();
    std::lock_guard lock(r.mutex);
    std::vector<const Mesh*> out;
    // The result is a snapshot, so meshes registered later are not in it.
    for (auto& m : r.meshes) out.push_back(m.get());
    return out;
}

}  // namespace engine
