#pragma once
// Shared state of one build of the game scene. Each subsystem has one build
// step (buildRunCore, buildPlayerMotion, buildTrack, ...) that creates its
// objects and sets their fields and references; later steps find the objects
// of earlier ones here. Builders are the only code that wires scene
// references; components only read their fields.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"

namespace game {

class GameSceneBuilder {
public:
    explicit GameSceneBuilder(engine::World& w) : world(w) {}

    engine::World& world;

    engine::GameObject* Create(std::string_view name, engine::GameObject* parent = nullptr) {
        return world.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    }

    // Well-known objects; null until the step that makes them has run.
    engine::GameObject* managers = nullptr;    // GameManager, RefHolder and other scene managers
    engine::GameObject* playerRoot = nullptr;  // PlayerMovement, PlayerInfo, the "Player" capsule
    engine::GameObject* playerModelHolder = nullptr;  // parent of the character models
    engine::GameObject* mainCamera = nullptr;
    engine::GameObject* menuCamera = nullptr;
    engine::GameObject* canvas = nullptr;

    // A reference a component needs that the scene did not supply. All
    // missing references are reported together when the build ends.
    void Require(bool present, const std::string& what) {
        if (!present) missing.push_back(what);
    }
    std::vector<std::string> missing;
};

// Thrown at the end of the build when a required reference is missing.
void FailOnMissingReferences(const GameSceneBuilder& b);

}  // namespace game
