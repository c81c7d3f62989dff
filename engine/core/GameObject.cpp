/*
 * Builds a scene object around its Transform and passes activity changes and new components on to
 * the current World, when there is one.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace engine {

// Ownership goes to components_, so transform_ stays a plain pointer; the Transform is attached
// without a call to the World.
GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::SetLayerRecursively(int layer) {
    layer_ = layer;
    for (Transform* c : transform_->children_) c->gameObject().SetLayerRecursively(layer);
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    if (auto* w = World::currentOrNull()) w->OnActiveChanged(*this);
}

void* GameObject::ReusedStorage(const std::type_info& type) {
    World* w = World::currentOrNull();
    return w ? w->TakeReusedStorage(type) : nullptr;
}

void GameObject::DropReusedStorage(void* storage) {
    Object::AdoptedLife().reset();
    ::operator delete(storage);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    // Taken before the move, which leaves c null; growth of the vector moves only the pointers,
    // not the component.
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (auto* w = World::currentOrNull()) w->OnComponentAttached(ref);
}

}  // namespace engine
