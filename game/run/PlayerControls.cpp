/*
 * Loads the input asset from a file or from text and resolves its action pointers. Both build
 * methods end in Bind, which either fills every pointer or leaves them all null. Enable and
 * Disable do nothing until a build has succeeded.
 */
#include "game/run/PlayerControls.h"

#include <utility>

namespace game {

std::string PlayerControls::AssetPath() { return std::string(RUNNER_ASSET_DIR) + "/input/PlayerControls.json"; }

bool PlayerControls::Build(std::string* error) {
    return Bind(engine::InputActionAsset::LoadFromFile(AssetPath(), error), error);
}

bool PlayerControls::BuildFromString(const std::string& text, std::string* error) {
    return Bind(engine::InputActionAsset::LoadFromString(text, "PlayerControls", error), error);
}

bool PlayerControls::Bind(std::unique_ptr<engine::InputActionAsset> loaded, std::string* error) {
    // The old map belongs to the old asset, so it must be switched off before the reset frees it.
    Disable();
    asset.reset();
    map = nullptr;
    // Cleared first, so a failed rebuild keeps no pointer into the freed asset.
    Move = Jump = Slide = Shoot = RunX2 = Shield = Skill1 = Skill2 = Skill3 = Skill4 = Pause = nullptr;
    if (!loaded) return false;
    engine::InputActionMap* player = loaded->FindActionMap("Player");
    if (!player) {
        if (error) *error = "PlayerControls: no action map \"Player\"";
        return false;
    }
    struct Slot {
        const char* name;
        engine::InputAction** field;
    };
    // Lookups go into this local array, so one missing action leaves the public fields null while
    // loaded frees the new asset on return.
    engine::InputAction* found[11] = {};
    const Slot slots[] = {{"Move", &found[0]},   {"Jump", &found[1]},   {"Slide", &found[2]},
                          {"Shoot", &found[3]},  {"RunX2", &found[4]},  {"Shield", &found[5]},
                          {"Skill1", &found[6]}, {"Skill2", &found[7]}, {"Skill3", &found[8]},
                          {"Skill4", &found[9]}, {"Pause", &found[10]}};
    for (const Slot& s : slots) {
        *s.field = player->FindAction(s.name);
        if (!*s.field) {
            if (error) *error = std::string("PlayerControls: no action \"") + s.name + "\" in map \"Player\"";
            return false;
        }
    }
    Move = found[0];
    Jump = found[1];
    Slide = found[2];
    Shoot = found[3];
    RunX2 = found[4];
    Shield = found[5];
    Skill1 = found[6];
    Skill2 = found[7];
    Skill3 = found[8];
    Skill4 = found[9];
    Pause = found[10];
    map = player;
    // Moving the unique_ptr does not move the asset itself, so the map and action pointers stay
    // valid.
    asset = std::move(loaded);
    return true;
}

void PlayerControls::Enable() {
    if (map) map->Enable();
}

void PlayerControls::Disable() {
    if (map) map->Disable();
}

}  // namespace game
