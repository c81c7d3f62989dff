/*
 * Keeps the actions of one map, adds and finds them by name, and switches them together. The two
 * loaders go through InputActionAsset, keep only the first map and let the rest go with the local
 * asset. A failed asset load has already reported its reason, so they add a message only when the
 * asset held no map.
 */
#include "engine/input/InputActionMap.h"

#include "engine/core/Log.h"
#include "engine/input/InputActionAsset.h"

namespace engine {

InputActionMap::InputActionMap(std::string name, std::string id) : name_(std::move(name)), id_(std::move(id)) {}

std::unique_ptr<InputActionMap> InputActionMap::LoadFromString(std::string_view text, const std::string& sourceName,
                                                               std::string* error) {
    auto asset = InputActionAsset::LoadFromString(text, sourceName, error);
    if (!asset) return nullptr;
    auto map = asset->TakeFirstMap();
    // An empty "maps" array still loads as an asset, so this case is reported here.
    if (!map) {
        std::string reason = sourceName + ": the asset has no action map";
        Log::Error(reason);
        if (error) *error = reason;
    }
    return map;
}

std::unique_ptr<InputActionMap> InputActionMap::LoadFromFile(const std::string& path, std::string* error) {
    auto asset = InputActionAsset::LoadFromFile(path, error);
    if (!asset) return nullptr;
    auto map = asset->TakeFirstMap();
    if (!map) {
        std::string reason = path + ": the asset has no action map";
        Log::Error(reason);
        if (error) *error = reason;
    }
    return map;
}

InputAction* InputActionMap::FindAction(std::string_view name) const {
    for (auto& a : actions_)
        if (a->name() == name) return a.get();
    Log::Error("InputActionMap \"" + name_ + "\": no action \"" + std::string(name) + "\"");
    return nullptr;
}

InputAction* InputActionMap::AddAction(std::string name, InputAction::Type type, std::string id,
                                       std::string expectedControlType, bool initialStateCheck) {
    for (auto& a : actions_)
        if (a->name() == name) return nullptr;
    // Held by unique_ptr, so growth of the vector does not move an action and pointers handed out
    // earlier stay good.
    actions_.push_back(std::make_unique<InputAction>(std::move(name), type, std::move(id),
                                                     std::move(expectedControlType), initialStateCheck));
    actions_.back()->map_ = this;
    return actions_.back().get();
}

void InputActionMap::Enable() {
    for (auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
    for (auto& a : actions_) a->Disable();
}

// One enabled action is enough, even if it was enabled on its own; a map without actions gives
// false.
bool InputActionMap::enabled() const {
    for (auto& a : actions_)
        if (a->enabled()) return true;
    return false;
}

}  // namespace engine
