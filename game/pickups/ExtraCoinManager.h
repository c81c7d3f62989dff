#pragma once
// Lays the extra coin objects out again ahead of the runner. The objects are
// the children of the scene's coin groups, in one list; each difficulty step
// owns four consecutive entries (step 1 indices 0-3, step 2 4-7, ...). Once a
// second a sweep takes every object more than behindThreshold behind the
// runner: one of the current step goes 60 to 90 ahead (and at least 5 beyond
// the last one laid out), any other is hidden. After each sweep the difficulty
// rises by at most one step as the runner passes 3,000, 6,000 and 10,000.
// Runs from the scene start, also behind the menu.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class ExtraCoinManager : public engine::Component {
public:
    static constexpr int kCoinsPerStep = 4;
    static constexpr int kMaxDifficulty = 4;
    static constexpr float kSweepSeconds = 1.f;
    // Runner z past which step n + 1 begins (index n - 1).
    static constexpr float kStepAt[] = {3000.f, 6000.f, 10000.f};

    // Scene data.
    std::vector<engine::Ref<engine::Transform>> coinGroups;
    engine::Ref<engine::Transform> playerPosition;
    float behindThreshold = 5.f;
    // State.
    std::vector<engine::Ref<engine::GameObject>> coins;  // every group's children, group by group
    float spawnMark = 0.f;  // track position of the last object laid out
    int difficulty = 1;     // 1 to 4

    // Lays `coin` (entry coinIndex) out ahead when it belongs to the current
    // step, else hides it.
    void RecycleCoin(engine::GameObject& coin, int coinIndex);
    // One pass over the list, then one difficulty step.
    void Sweep();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void StepDifficulty();
    bool registered_ = false;
};

}  // namespace game
