#pragma once
// The start screen's button: loads the game scene (build index 1) in place
// of the current one.
#include "engine/core/Component.h"

namespace game {

class MainMenuControl : public engine::Component {
public:
    static constexpr int kGameSceneIndex = 1;

    void StartGame();

    void Awake() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};

}  // namespace game
