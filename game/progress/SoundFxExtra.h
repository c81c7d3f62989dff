#pragma once
// The run record's hit accumulator (named like an audio component on
// purpose): every damaging hit adds a fixed step to CurrentPitch, and at each
// entry into GameOver or Winning the record's distanceNet becomes that sum
// plus the runner's track position (no checkpoint offset). The server checks
// the pair against the hits it was told of. Starts from 0 only when the scene
// is rebuilt; the last one created is the instance.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class SoundFxExtra : public engine::Component {
public:
    static SoundFxExtra* Instance() { return instance_.get(); }

    float CurrentPitch = 0.f;

    // One damaging hit.
    void ReducePitch();
    // Writes FinishTrigger's distanceNet; nothing without a run record.
    void IncreasePitch();

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Ref<SoundFxExtra> instance_;
};

}  // namespace game
