/*
 * Forwards a component's identity queries to its owning GameObject and reports changes of the
 * enabled flag to the current World, if there is one.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(const std::string& t) const { return gameObject_->CompareTag(t); }

void Component::SetEnabled(bool on) {
    // Setting the same value again returns here, so the World hears of real changes only.
    if (enabled_ == on) return;
    enabled_ = on;
    if (auto* w = World::currentOrNull()) w->OnComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroyed_;
}

}  // namespace engine
