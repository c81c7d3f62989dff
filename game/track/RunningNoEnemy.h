#pragma once
// Sends a harmless runner down the track now and then: from the scene start,
// in every state, after a pause of 20 to 40 s it makes a copy of one of its
// runner templates 90 ahead of the player, facing the player, unless its
// previous runner is still out; a runner passed by 15 is destroyed. Runners
// are made per use and destroyed.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
}

namespace game {

class RunningNoEnemy : public engine::Component {
public:
    static constexpr float kPassedBy = 15.f;  // destroyed once this far behind the player
    static constexpr float kSpawnHeight = 1.f;

    std::vector<engine::PrefabPtr> runnerTemplates;
    float xOffsetRange = 4.f;  // sideways spread around the player, either way
    float spawnDistance = 90.f;
    float minSpawnDelay = 20.f;  // seconds
    float maxSpawnDelay = 40.f;
    engine::Ref<engine::GameObject> currentObstacle;  // the runner now on the track

    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    static engine::Routine SpawnLoop(engine::Ref<RunningNoEnemy> self);
    void SendRunner();
    engine::Ref<engine::GameObject> player_;
};

}  // namespace game
