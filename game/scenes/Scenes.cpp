#include "game/scenes/Scenes.h"

#include <stdexcept>

#include "engine/core/Scene.h"
#include "game/run/MainMenuControl.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"

namespace game {

void FailOnMissingReferences(const GameSceneBuilder& b) {
    if (b.missing.empty()) return;
    std::string text = "game scene is missing references:";
    for (auto& m : b.missing) text += " " + m + ";";
    throw std::runtime_error(text);
}

void BuildStartScene(engine::World& w) {
    // The start screen only hands over to the game scene.
    w.CreateGameObject("StartScreen")->AddComponent<MainMenuControl>();
}

void BuildGameScene(engine::World& w) {
    GameSceneBuilder b(w);
    // Order matters: later steps wire references to objects of earlier ones.
    // Each subsystem adds its step here, in the order of its dependencies.
    buildRunCore(b);
    buildPlayerMotion(b);
    buildEffects(b);
    linkRunCore(b);
    buildUi(b);
    buildTrack(b);
    buildObstacles(b);
    buildShooting(b);
    buildOutfit(b);
    buildHits(b);
    buildProgress(b);
    buildCoins(b);
    buildProfile(b);
    buildRunRecord(b);
    buildBosses(b);
    buildPickups(b);
    linkUi(b);
    FailOnMissingReferences(b);
}

void RegisterScenes() {
    engine::SceneRegistry::Register(0, "Start", &BuildStartScene);
    engine::SceneRegistry::Register(1, "Game", &BuildGameScene);
    RegisterBiomeScenes();
}

}  // namespace game
