/*
 * Keeps a short chain of track pieces in a ring and extends it by moving the rearmost piece to the
 * front. SetSegments rebuilds the ring from a shuffled hand-over, and Update recycles at most one
 * piece a frame. Both place pieces through Lay, which advances currentSegment, so pieces follow
 * each other without gaps.
 */
#include "game/track/SegmentGen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/run/GameManager.h"

namespace game {

engine::GameObject* SegmentGen::activeAt(int i) const {
    if (i < 0 || i >= activeCount_) return nullptr;
    // Index 0 is the oldest; with the head at 3, index 4 reads slot (3 + 4) % 5 = 2.
    return activeSegments_[static_cast<size_t>((activeHead_ + i) % kMaxActive)].get();
}

void SegmentGen::SetSegments(const std::vector<engine::Ref<engine::GameObject>>& newSegments,
                             const std::string& biomeName) {
    engine::Log::Joined(engine::LogLevel::Info, {"BIOME : ", biomeName});
    allSegments = newSegments;
    for (auto& slot : activeSegments_) slot.Reset();
    activeHead_ = 0;
    activeCount_ = 0;
    pool.clear();
    for (const auto& piece : newSegments) {
        if (piece) piece->SetActive(false);
        pool.push_back(piece);
    }
    ShufflePool();
    // Must come before the first Lay, which takes its z from currentSegment.
    currentSegment = RunnerSlot();
    size_t taken = 0;
    while (activeCount_ < kMaxActive && taken < pool.size()) Lay(pool[taken++]);
    pool.erase(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(taken));
}

int SegmentGen::RunnerSlot() const {
    if (!player || !(segmentLength > 0.f)) return 0;
    // Adding a half rounds to the nearest piece centre: at z 100 with length 45, 2.72 floors to
    // slot 2, which spans 67.5 to 112.5.
    const double slot = std::floor(static_cast<double>(player->transform().position().z) / segmentLength + 0.5);
    // NaN and positions behind the start line lay from the start.
    if (!(slot > 0.0)) return 0;
    // The cap keeps the cast within int and leaves room for Lay to count on.
    return static_cast<int>(std::min(slot, static_cast<double>(std::numeric_limits<int>::max() / 2)));
}

void SegmentGen::ShufflePool() {
    int n = static_cast<int>(pool.size());
    while (n > 1) {
        // k may equal the last index, so a piece can stay where it is, as an even shuffle needs.
        const int k = engine::Random::Range(0, n);
        --n;
        std::swap(pool[static_cast<size_t>(n)], pool[static_cast<size_t>(k)]);
    }
}

// An empty reference still takes a slot and a length of track.
void SegmentGen::Lay(const engine::Ref<engine::GameObject>& piece) {
    if (piece) {
        piece->transform().SetPosition(engine::Vec3(0.f, 0.f, segmentLength * static_cast<float>(currentSegment)));
        piece->SetActive(true);
    }
    activeSegments_[static_cast<size_t>((activeHead_ + activeCount_) % kMaxActive)] = piece;
    ++activeCount_;
    ++currentSegment;
}

void SegmentGen::Update() {
    auto* gm = GameManager::Instance();
    if (!gm || gm->CurrentState() != GameState::Playing) return;
    if (activeCount_ == 0 || !player) return;
    engine::GameObject* oldest = activeSegments_[static_cast<size_t>(activeHead_)].get();
    // Gone with the unloaded biome scene; the next hand-over refills the chain.
    if (!oldest) return;
    // A piece centred at 0 ends at 22.5, so it moves once the player is past 29.5.
    const float farEnd = oldest->transform().position().z + segmentLength * 0.5f + kRecycleMargin;
    if (player->transform().position().z > farEnd) MoveOldestToFront();
}

void SegmentGen::MoveOldestToFront() {
    engine::Ref<engine::GameObject> piece = std::move(activeSegments_[static_cast<size_t>(activeHead_)]);
    activeSegments_[static_cast<size_t>(activeHead_)].Reset();
    // The slot is freed before Lay: from head 0 and count 5, head 1 and count 4 give (1 + 4) % 5 =
    // 0, the slot just emptied.
    activeHead_ = (activeHead_ + 1) % kMaxActive;
    --activeCount_;
    if (engine::Transform* model = piece->transform().Find("Model")) {
        // Cases 1 and 2 each change one property, so a piece can end up both turned and mirrored
        // until the default case resets it.
        switch (engine::Random::Range(0, 3)) {
            case 2:  // turned; the scale stays
                model->SetRotation(engine::QuatFromEuler(engine::Vec3(0.f, 180.f, 0.f)));
                break;
            case 1:  // mirrored; the rotation stays
                model->SetLocalScale(engine::Vec3(-1.f, 1.f, 1.f));
                break;
            default:
                model->SetLocalScale(engine::Vec3(1.f));
                model->SetLocalRotation(engine::QuatIdentity());
                break;
        }
    }
    Lay(piece);
}

}  // namespace game
