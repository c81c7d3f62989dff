#pragma once
// Registers every scene of the game with the engine: build index 0 the start
// screen, 1 the game scene, and the biome scenes by name.
namespace engine {
class World;
}

namespace game {

void RegisterScenes();
void BuildStartScene(engine::World& w);
void BuildGameScene(engine::World& w);

}  // namespace game
