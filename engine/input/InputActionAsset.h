#pragma once
// An input-action asset read from JSON text in the common layout:
//   {"name": ..., "maps": [{"name": ..., "id": ...,
//     "actions": [{"name", "type": "Value"|"Button"|"PassThrough", "id",
//                  "expectedControlType", "processors", "interactions",
//                  "initialStateCheck"}],
//     "bindings": [{"name", "id", "path", "interactions", "processors",
//                   "groups", "action", "isComposite", "isPartOfComposite"}]}],
//    "controlSchemes": [...]}
// A composite binding has path "2DVector" (or "2DVector(mode=0|1|2)",
// "Dpad") and is followed by its parts "up"/"down"/"left"/"right". Groups and
// control schemes are kept as data only; processors and interactions are not
// supported and give a warning.
// Loading fails as a whole, with the source name and the place: nlohmann's
// byte offset for a JSON syntax error, the map/action/binding otherwise.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputActionMap.h"

namespace engine {

class InputActionAsset {
public:
    InputActionAsset() = default;
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    // nullptr with "<sourceName>: <reason>" in *error (error may be null; the
    // reason is logged as an error either way).
    static std::unique_ptr<InputActionAsset> LoadFromString(std::string_view text, const std::string& sourceName,
                                                            std::string* error);
    static std::unique_ptr<InputActionAsset> LoadFromFile(const std::string& path, std::string* error);

    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }
    // nullptr and a logged error when there is no such map.
    InputActionMap* FindActionMap(std::string_view name) const;
    // "Map/Action" or a bare action name searched in every map; nullptr and a
    // logged error when not found.
    InputAction* FindAction(std::string_view name) const;

    void Enable();
    void Disable();

    // Hands the first map over (the asset keeps the others).
    std::unique_ptr<InputActionMap> TakeFirstMap();

private:
    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
};

}  // namespace engine
