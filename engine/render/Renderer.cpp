#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Renderer::Renderer() : materials_{Material::Make()} {}

void Renderer::SetSharedMaterial(MaterialPtr m) {
    if (materials_.empty()) materials_.resize(1);
    materials_.front() = std::move(m);
    ownInstance_.reset();
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> list) {
    materials_ = std::move(list);
    ownInstance_.reset();
}

MaterialPtr Renderer::material() {
    if (ownInstance_ && !materials_.empty() && materials_.front() == ownInstance_) return ownInstance_;
    MaterialPtr shared = sharedMaterial();
    ownInstance_ = shared ? shared->Clone() : Material::Make();
    if (materials_.empty()) materials_.resize(1);
    materials_.front() = ownInstance_;
    return ownInstance_;
}

void Renderer::SetMaterial(MaterialPtr m) {
    if (materials_.empty()) materials_.resize(1);
    materials_.front() = m;
    ownInstance_ = std::move(m);
}

Bounds Renderer::bounds() const {
    const Mesh* m = mesh();
    if (!m) return Bounds(transform().position(), Vec3(0.f));
    const Bounds& local = m->bounds();
    Mat4 w = transform().localToWorldMatrix();
    Vec3 center = Vec3(w * Vec4(local.center, 1.f));
    Vec3 ext(0.f);
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k) ext[axis] += std::abs(w[k][axis]) * local.extents[k];
    Bounds b;
    b.center = center;
    b.extents = ext;
    return b;
}

void Renderer::OnEnable() { World::current().GetSystem<RenderSystem>().AddRenderer(*this); }

void Renderer::OnDisable() {
    if (auto* s = World::current().FindSystem<RenderSystem>()) s->RemoveRenderer(*this);
}

}  // namespace engine
