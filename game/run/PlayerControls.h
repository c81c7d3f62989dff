#pragma once
// The game's input-action map: the asset "PlayerControls" with its map
// "Player" and one reference per action. Read from the game's input asset
// (assets/input/PlayerControls.json); PlayerMovement builds it when created,
// wires each action to one operation and switches the map with itself.
#include <memory>
#include <string>

#include "engine/input/InputActionAsset.h"

namespace game {

class PlayerControls {
public:
    static std::string AssetPath();

    // Reads the asset and looks up the map and every action; false with a
    // reason when the file, the map or an action is missing. Action pointers
    // stay null then.
    bool Build(std::string* error);
    bool BuildFromString(const std::string& text, std::string* error);
    bool built() const { return map != nullptr; }

    void Enable();
    void Disable();

    std::unique_ptr<engine::InputActionAsset> asset;
    engine::InputActionMap* map = nullptr;  // owned by asset
    engine::InputAction* Move = nullptr;
    engine::InputAction* Jump = nullptr;
    engine::InputAction* Slide = nullptr;
    engine::InputAction* Shoot = nullptr;
    engine::InputAction* RunX2 = nullptr;
    engine::InputAction* Shield = nullptr;
    engine::InputAction* Skill1 = nullptr;
    engine::InputAction* Skill2 = nullptr;
    engine::InputAction* Skill3 = nullptr;
    engine::InputAction* Skill4 = nullptr;
    engine::InputAction* Pause = nullptr;

private:
    bool Bind(std::unique_ptr<engine::InputActionAsset> loaded, std::string* error);
};

}  // namespace game
