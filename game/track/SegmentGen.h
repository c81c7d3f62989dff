#pragma once
// The endless track: keeps five pieces of the current biome laid end to end
// along z and, each frame of a run, moves the piece the runner has left
// behind to the front with one of three looks. The biome loader hands over a
// freshly loaded biome's pieces through SetSegments; they are shuffled and
// laid anew from the piece under the runner (z 0 at the level start), so a
// biome that arrives far along a run is under the runner at once rather than
// brought up from z 0 one piece a frame. Pieces belong to the biome scene,
// not to this component.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace game {

class SegmentGen : public engine::Component {
public:
    static constexpr int kMaxActive = 5;
    // Past the oldest piece's far end by this much before it moves up.
    static constexpr float kRecycleMargin = 7.f;

    float segmentLength = 45.f;  // world units along z; also the spacing
    engine::Ref<engine::GameObject> player;

    std::vector<engine::Ref<engine::GameObject>> allSegments;
    std::vector<engine::Ref<engine::GameObject>> pool;  // handed over, not laid, hidden
    int currentSegment = 0;  // the next piece goes to z = segmentLength * currentSegment

    // The slot whose piece covers the runner (piece i spans segmentLength * i
    // +- segmentLength / 2); 0 without a runner, never below 0.
    int RunnerSlot() const;

    void SetSegments(const std::vector<engine::Ref<engine::GameObject>>& newSegments, const std::string& biomeName);

    // activeSegments, oldest (rearmost) first.
    int activeCount() const { return activeCount_; }
    engine::GameObject* activeAt(int i) const;

    void Update() override;

private:
    void ShufflePool();
    void Lay(const engine::Ref<engine::GameObject>& piece);
    void MoveOldestToFront();

    // A fixed ring: recycling moves pieces without allocating.
    std::array<engine::Ref<engine::GameObject>, kMaxActive> activeSegments_;
    int activeHead_ = 0;
    int activeCount_ = 0;
};

}  // namespace game
