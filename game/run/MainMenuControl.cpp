/*
 * Loads the game scene when StartGame is called, either directly or through the operation that
 * exists from Awake to OnDestroy.
 */
#include "game/run/MainMenuControl.h"

#include "engine/core/Operations.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace game {

void MainMenuControl::Awake() {
    using engine::Operations;
    registered_ = true;
    // A Ref lets the callback notice that the button is gone and return an error instead of
    // calling into it.
    engine::Ref<MainMenuControl> self(this);
    Operations::Register("MainMenuControl.StartGame", [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        if (!self) {
            if (err) *err = "MainMenuControl.StartGame: no start button";
            return false;
        }
        self->StartGame();
        return true;
    });
}

void MainMenuControl::OnDestroy() {
    if (!registered_) return;
    registered_ = false;
    engine::Operations::Unregister("MainMenuControl.StartGame");
}

void MainMenuControl::StartGame() { engine::SceneManager::LoadScene(kGameSceneIndex); }

}  // namespace game
