/*
 * Keeps the lists of what is to be drawn. Renderers, lights and cameras stay from Add to Remove as
 * plain pointers the system does not own, while instanced draws last until the next PreFrame. All
 * draws share one matrix buffer, each with its own range.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

namespace engine {

namespace {
template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
    // Adding an item twice leaves one entry, so one removal is enough.
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <class T>
void RemoveItem(std::vector<T*>& list, T& item) {
    std::erase(list, &item);
}
}  // namespace

RenderSystem::RenderSystem(World&) {
    draws_.reserve(64);
    matrices_.reserve(4096);
}

void RenderSystem::PreFrame() {
    draws_.clear();
    matrices_.clear();
}

void RenderSystem::RecordInstanced(const Mesh& mesh, const MaterialPtr& material, const Mat4* matrices, int count) {
    InstancedDraw d;
    d.mesh = &mesh;
    d.material = material;
    // Must be read before the insert: after draws of 10 and 5 matrices, the next starts at 15. An
    // index survives the buffer's reallocation where a pointer would not.
    d.firstMatrix = static_cast<int>(matrices_.size());
    d.count = count;
    matrices_.insert(matrices_.end(), matrices, matrices + count);
    draws_.push_back(std::move(d));
}

void RenderSystem::AddRenderer(Renderer& r) { AddOnce(renderers_, r); }
void RenderSystem::RemoveRenderer(Renderer& r) { RemoveItem(renderers_, r); }
void RenderSystem::AddLight(Light& l) { AddOnce(lights_, l); }
void RenderSystem::RemoveLight(Light& l) { RemoveItem(lights_, l); }
void RenderSystem::AddCamera(Camera& c) { AddOnce(cameras_, c); }
void RenderSystem::RemoveCamera(Camera& c) { RemoveItem(cameras_, c); }

}  // namespace engine
