#pragma once
// A named set of input actions ("Player") that is enabled and disabled as a
// whole. Owns its actions; pointers to them stay valid while the map lives.
// Do not destroy a map from one of its own callbacks.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputAction.h"

namespace engine {

class InputActionMap {
public:
    explicit InputActionMap(std::string name, std::string id = {});
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    // The first map of an input-action asset text (see InputActionAsset for
    // the layout); nullptr with "<sourceName>: <reason>" in *error.
    static std::unique_ptr<InputActionMap> LoadFromString(std::string_view text, const std::string& sourceName,
                                                          std::string* error);
    static std::unique_ptr<InputActionMap> LoadFromFile(const std::string& path, std::string* error);

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }

    // nullptr and a logged error when there is no such action. Exact name.
    InputAction* FindAction(std::string_view name) const;
    // nullptr when an action of that name exists already.
    InputAction* AddAction(std::string name, InputAction::Type type, std::string id = {},
                           std::string expectedControlType = {}, bool initialStateCheck = false);

    // In declaration order.
    void Enable();
    void Disable();
    // Any of its actions enabled.
    bool enabled() const;

private:
    std::string name_;
    std::string id_;
    std::vector<std::unique_ptr<InputAction>> actions_;
};

}  // namespace engine
