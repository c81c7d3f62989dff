#pragma once
// The mechanism shared by the three obstacle pools (ground, running, flying):
// copies made from templates once per set-up or biome change, placed ahead of
// the runner, taken back once passed and placed again, swapped on a biome
// change (the placed copies of the old biome are marked and destroyed when
// passed), and hidden nearest-first by ClearClosestObstacles. A copy is in
// exactly one of inactivePool (hidden), activeObstacles (placed, shown or
// cleared), or activeObstacles and deletingObstacles together (placed, of a
// previous biome). Steady-state placing and taking back only move, show and
// hide existing copies.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class GameObject;
}

namespace game {

class ObstaclePool : public engine::Component {
public:
    using Copy = engine::Ref<engine::GameObject>;

    engine::Ref<engine::GameObject> player;  // the runner; its position and forward direction are read
    float xMin = -6.f;
    float xMax = 6.f;
    float recycleDistance = 6.f;  // taken back once the runner is this far past it
    int maxActive = 4;
    std::vector<Copy> inactivePool;
    std::vector<Copy> activeObstacles;    // placement order
    std::vector<Copy> deletingObstacles;  // placed copies of a previous biome

    // `count` hidden copies of `source` at its own pose, with no parent.
    void AddToPool(const engine::PrefabPtr& source, int count);
    void RefillActiveObstacles();
    virtual void SpawnNext() = 0;
    // Shows one direct child, drawn uniformly, of the copy's variant holder
    // ("Root/Model" for names containing "shakefall" in any case, else "Model").
    void ActivateRandomModel(engine::GameObject& obstacle);
    // Marks every placed copy for destruction when passed; destroys the pooled ones.
    void StartDeleteObstacles();
    // Destroys every copy of the pool, placed, marked or pooled.
    void ClearAllObstacles();
    // Hides up to maxToClear of the shown placed copies ahead of the runner,
    // nearest first, each with the "Explosion" effect. They stay placed until
    // passed. Returns how many were hidden.
    int ClearClosestObstacles(int maxToClear);

    int placedCount() const { return static_cast<int>(activeObstacles.size()); }
    int pooledCount() const { return static_cast<int>(inactivePool.size()); }
    int markedCount() const { return static_cast<int>(deletingObstacles.size()); }
    static bool NameContainsShakeFall(const std::string& name);
    // Its key in the "pools" dump section: "ground", "running" or "flying".
    virtual const char* PoolKey() const = 0;

    void Awake() override;
    void OnDestroy() override;

protected:
    // Where the clear's explosion plays: at the runner (ground) or at the obstacle.
    virtual bool ExplodeAtRunner() const { return false; }
    virtual void RegisterOperations() = 0;
    virtual void UnregisterOperations() = 0;

    // Takes back, from the last placed to the first, every copy more than
    // recycleDistance behind the runner (and every copy destroyed meanwhile);
    // after each, `replace` (SpawnNext or a refill) unless null.
    void TakeBackPassed(void (*replace)(ObstaclePool&));
    // Placement of the running and flying pools: a half turn to face the
    // runner, x drawn away from `markX` (stored back), z = runner z + ahead +
    // uniform [0, depthRange], then a variant; shown and placed.
    void SpawnFacingBack(float& markX, float height, float ahead, float depthRange);
    // Draws a copy out of the pool uniformly; null when it is empty.
    engine::GameObject* TakeFromPool();
    float PlayerZ() const;
    // Registers `name`, taking one whole number; `act` returns false with a reason.
    static void RegisterIntOperation(const std::string& name, std::function<bool(int, std::string*)> act);
    // Whether `index` names an entry of `list` that holds a template; logs an error otherwise.
    bool CheckTemplate(const std::vector<engine::PrefabPtr>& list, int index, const char* listName) const;
    void LogState(const char* what) const;

    bool registered_ = false;

private:
    void TakeBack(size_t index);
    bool IsMarked(const engine::GameObject* copy) const;

    std::vector<std::pair<float, engine::GameObject*>> candidates_;  // reused by each clear
};

}  // namespace game
