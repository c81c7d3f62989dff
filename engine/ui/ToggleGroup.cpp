/*
 * Tracks its member toggles through refs and, when one is switched on, switches off the rest;
 * empty refs are swept out whenever the list is edited.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace engine {

void ToggleGroup::RegisterToggle(Toggle& t) {
    for (auto& r : toggles_)
        if (r.get() == &t) return;
    std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
    toggles_.emplace_back(&t);
}

void ToggleGroup::UnregisterToggle(Toggle& t) {
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == &t; });
}

void ToggleGroup::NotifyToggleOn(Toggle& on) {
    // SetIsOn runs listeners that may edit toggles_, so the loop uses an index and rereads the
    // size.
    for (size_t i = 0; i < toggles_.size(); ++i) {
        Toggle* t = toggles_[i].get();
        if (t && t != &on && t->isOn()) t->SetIsOn(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r && r->isOn(); });
}

}  // namespace engine
