#pragma once
// The run's distance and coin count. A run starts from a checkpoint offset
// (addingPoint): the last point of the checkpoint ladder at or below the
// player's best distance, set by the profile load through innitPoint before
// the run can start. Every frame, in every game state, totalScore becomes the
// runner's track position (z) plus that offset and the HUD's coin, lives and
// distance texts follow. The ladder spaces checkpoints wider as distances grow;
// GetNextCheckpoint turns a score into the track position of the ladder point
// above it (the checkpoint gate, MoveCheckpoint, is placed there).
// One per game scene; a second copy destroys its own object at creation.
#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

namespace game {

class PlayerInfo;

class PointInfo : public engine::Component {
public:
    // A band of the ladder: scores up to and including upTo (the last band
    // has no bound) lie on base + k * step.
    struct LadderBand {
        int64_t upTo;
        int base;
        int step;
    };
    static constexpr int64_t kNoBound = INT64_MAX;
    static constexpr std::array<LadderBand, 7> kLadder{{
        {50000, 0, 2500},
        {125000, 50000, 3750},
        {200000, 125000, 5000},
        {325000, 200000, 6250},
        {505000, 325000, 7500},
        {1005000, 505000, 10000},
        {kNoBound, 1005000, 15000},
    }};
    // The first band whose upper bound `score` does not exceed.
    static const LadderBand& BandOf(double score);

    static PointInfo* Instance() { return instance_.get(); }

    // The run's coin value (road coins, extra coins, reward chest); zeroed
    // when the scene is created, kept through continues.
    static int coinCount;
    int addingPoint = 0;     // the checkpoint offset, in track units
    float totalScore = 0.f;  // track position + addingPoint
    // Taken from the run context when the scene starts.
    engine::Ref<engine::GameObject> player;
    engine::Ref<PlayerInfo> playerInfo;
    // Scene data: the HUD texts.
    engine::Ref<engine::Label> coinDisplay;
    engine::Ref<engine::Label> heartDisplay;
    engine::Ref<engine::Label> pointDisplay;

    // addingPoint = the ladder point at or below highScore; logged.
    void innitPoint(int highScore);
    // The track position of the ladder point above currentScore (one step of
    // the band beyond a band's upper bound), as a whole number; logged.
    int GetNextCheckpoint(float currentScore);

    // The shown distance: halves round to even.
    static int64_t RoundedDistance(float score);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void RegisterOperations();
    static engine::SingleInstance<PointInfo> instance_;
    bool registered_ = false;
    // Texts are rewritten only when what they show changes.
    bool shown_ = false;
    int shownCoins_ = 0;
    int shownLife_ = 0;
    int64_t shownDistance_ = 0;
    std::string text_;  // reused: the distance changes every few frames
};

}  // namespace game
