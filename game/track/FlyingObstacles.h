#pragma once
// The flying obstacle pool: three copies of one flier, for every biome,
// placed 15 up and 95 to 155 ahead of the runner, facing it. Set up by the
// level start (55.5 s in); its loop, every 2 s while Playing, fills the three
// places and takes back (and replaces) every copy passed by more than 25;
// outside Playing it only takes back, every 1 s. It ignores the boss
// scheduler's obstacle flag and has no biome change.
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/track/ObstaclePool.h"

namespace game {

class FlyingObstacles : public ObstaclePool {
public:
    static constexpr int kCopies = 3;
    static constexpr float kAhead = 95.f;
    static constexpr float kDepthRange = 60.f;
    static constexpr float kHeight = 15.f;
    static constexpr float kPlayingPeriod = 2.f;  // seconds
    static constexpr float kIdlePeriod = 1.f;

    std::vector<engine::PrefabPtr> flying_obs;  // only the first entry is used
    float markX = 0.f;  // x of the previous placement; never reset

    FlyingObstacles() { recycleDistance = 25.f; }

    // `index` (the biome) is not used: one template serves every biome.
    void InitFlyingObstacle(int index);
    void SpawnNext() override;
    const char* PoolKey() const override { return "flying"; }
    bool loopRunning() const { return loop_.running(); }

protected:
    void RegisterOperations() override;
    void UnregisterOperations() override;

private:
    static engine::Routine OneSecUpdate(engine::Ref<FlyingObstacles> self);
    engine::RoutineHandle loop_;
};

}  // namespace game
