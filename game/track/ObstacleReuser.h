#pragma once
// The ground obstacle pool. From its set-up (the level start, 5.5 s in) it
// keeps five obstacles of the biome placed 90 to 125 ahead of the runner,
// each with a random sideways place, turn and model variant; every frame
// while Playing and the boss scheduler lets obstacles run, an obstacle passed
// by more than 6 is taken back and another placed ahead. A biome change swaps
// the pool's copies for the new biome's; the placed ones stay until passed.
// ClearClosestObstacles hides the nearest ones ahead (TNT, scene start,
// continue), each with an explosion at the runner.
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"
#include "game/track/ObstaclePool.h"

namespace game {

class ObstacleReuser : public ObstaclePool {
public:
    static constexpr int kCopiesPerTemplate = 2;
    static constexpr int kMaxActiveAfterSetUp = 5;
    static constexpr float kAhead = 90.f;  // nearest placement ahead of the runner
    static constexpr float kHeight = 0.5f;

    // Null before one is created and once it is destroyed.
    static ObstacleReuser* Instance() { return instance_.get(); }

    // One template per biome (index 0 to 2) in each list.
    std::vector<engine::PrefabPtr> spread;
    std::vector<engine::PrefabPtr> jumpObstacle;
    std::vector<engine::PrefabPtr> slideObstacle;  // copies of the current biome's keep their rotation
    std::vector<engine::PrefabPtr> ShakeFallObstacles;
    float spawnZGap = 35.f;  // random depth of a placement, and the least step past the previous one
    int indexFromPlayer = 0;  // the biome in force
    float spawnMark = 0.f;    // z of the last placement

    ObstacleReuser() { recycleDistance = 6.f; }

    void InitByLevelControls(int mapIndex);
    void changeBiome(int biomeIndex);
    void SpawnNext() override;
    const char* PoolKey() const override { return "ground"; }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

protected:
    bool ExplodeAtRunner() const override { return true; }
    void RegisterOperations() override;
    void UnregisterOperations() override;

private:
    void AddBiomeTemplates(int biomeIndex);
    static engine::SingleInstance<ObstacleReuser> instance_;
};

}  // namespace game
