#pragma once
// The running obstacle pool: three copies of the biome's running obstacle
// (enemies and vehicles that move on their own) placed 90 to 150 ahead of
// the runner, facing it, never within 1.5 sideways of the previous one. Set
// up by the level start (20.5 s in); its loop takes back, once a second while
// Playing and the boss scheduler lets obstacles run, every copy passed by
// more than 15, and places another. A biome change swaps its template; the
// placed copies stay until passed.
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingleInstance.h"
#include "game/track/ObstaclePool.h"

namespace game {

class RunningObstacle : public ObstaclePool {
public:
    static constexpr int kCopies = 3;
    static constexpr float kAhead = 90.f;
    static constexpr float kDepthRange = 60.f;
    static constexpr float kHeight = 0.5f;
    static constexpr float kLoopPeriod = 1.f;  // seconds

    static RunningObstacle* Instance() { return instance_.get(); }

    std::vector<engine::PrefabPtr> R_obstalces;  // one template per biome (index 0 to 2)
    float markX = 0.f;  // x of the previous placement; never reset

    RunningObstacle() {
        xMin = -6.5f;
        xMax = 6.f;
        recycleDistance = 15.f;
        maxActive = 6;
    }

    void InitRunningObstacle(int biomeIndex);
    void changeBiome(int biomeIndex);
    void SpawnNext() override;
    const char* PoolKey() const override { return "running"; }
    bool loopRunning() const { return loop_.running(); }

    void Awake() override;
    void OnDestroy() override;

protected:
    void RegisterOperations() override;
    void UnregisterOperations() override;

private:
    static engine::Routine OneSecUpdate(engine::Ref<RunningObstacle> self);
    static engine::SingleInstance<RunningObstacle> instance_;
    engine::RoutineHandle loop_;
};

}  // namespace game
