/*
 * Keeps a renderer's material slots in step with its private instance of slot 0, and derives its
 * world box from the mesh. Storage switches between one_ and many_ with slotCount_; slot reads
 * settle the pending default first, while setters cancel it before writing. Enabling and disabling
 * lists or unlists the renderer in the current world's RenderSystem.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Renderer::Renderer() = default;

void Renderer::MakeDefaultIfPending() const {
    if (!defaultPending_) return;
    defaultPending_ = false;
    one_ = Material::Make();
}

// With no slots, this grows the list to one, so a write through the returned reference is seen by
// later reads.
MaterialPtr& Renderer::Slot0() {
    MakeDefaultIfPending();
    if (slotCount_ > 1) return many_.front();
    slotCount_ = 1;
    return one_;
}

MaterialPtr Renderer::sharedMaterial() const {
    MakeDefaultIfPending();
    if (slotCount_ == 0) return nullptr;
    return slotCount_ == 1 ? one_ : many_.front();
}

std::span<const MaterialPtr> Renderer::sharedMaterials() const {
    MakeDefaultIfPending();
    if (slotCount_ > 1) return many_;
    return {&one_, slotCount_};
}

void Renderer::SetSharedMaterial(MaterialPtr m) {
    // Cleared before Slot0(), which would otherwise build a default material just to have it
    // overwritten.
    defaultPending_ = false;
    Slot0() = std::move(m);
    ownInstance_.reset();
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> list) {
    defaultPending_ = false;
    slotCount_ = list.size();
    if (slotCount_ > 1) {
        many_ = std::move(list);
        one_.reset();
    } else {
        one_ = slotCount_ == 1 ? std::move(list.front()) : nullptr;
        many_.clear();
    }
    ownInstance_.reset();
}

MaterialPtr Renderer::material() {
    MaterialPtr& slot = Slot0();
    if (ownInstance_ && slot == ownInstance_) return ownInstance_;
    ownInstance_ = slot ? slot->Clone() : Material::Make();
    slot = ownInstance_;
    return ownInstance_;
}

void Renderer::SetMaterial(MaterialPtr m) {
    defaultPending_ = false;
    Slot0() = m;
    ownInstance_ = std::move(m);
}

Bounds Renderer::bounds() const {
    const Mesh* m = mesh();
    if (!m) return Bounds(transform().position(), Vec3(0.f));
    const Bounds& local = m->bounds();
    Mat4 w = transform().localToWorldMatrix();
    Vec3 center = Vec3(w * Vec4(local.center, 1.f));
    Vec3 ext(0.f);
    // Absolute values keep the box around the rotated mesh: a quarter turn about z takes extents
    // (2, 1, 0) to (1, 2, 0), as x sums 0*2 + 1*1 and y sums 1*2 + 0*1.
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
