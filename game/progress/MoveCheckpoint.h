#pragma once
// The checkpoint gate: a trigger volume across the road, moved ahead of the
// runner to the next ladder point above the distance 1,000 units ahead. Play
// places it at every run start; the runner crossing it sets off a firework on
// the runner, places it again and shows the checkpoint banner. Until the first
// placement it stands where the scene put it.
#include "engine/core/Component.h"

namespace game {

class MoveCheckpoint : public engine::Component {
public:
    static constexpr float kLookAhead = 1000.f;  // track units beyond totalScore
    static constexpr float kFireworkScale = 2.f;

    float nextCheckpoint = 0.f;  // the gate's track position (z)

    // Victory jingle, then the gate to (0, 0, nextCheckpoint), then the
    // progress bar restarts towards it.
    void setNewCheckPoint();

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};

}  // namespace game
