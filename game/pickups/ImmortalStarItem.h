#pragma once
// The invincibility star: for 5 + 0.25 x star level seconds hits are ignored,
// the model blinks and the runner runs at 60. The star skill calls useImmortal
// from the stock.
#include "game/pickups/PickupItem.h"

namespace game {

class ImmortalStarItem : public PickupItem {
public:
    static constexpr float kBaseSeconds = 5.f;
    static constexpr float kSecondsPerLevel = 0.25f;
    static constexpr float kBoostedSpeed = 60.f;

    float immortalDuration = 5.f;  // seconds of the last use

    static float DurationFor(int starLevel) { return kBaseSeconds + kSecondsPerLevel * static_cast<float>(starLevel); }
    void useImmortal();

    void Awake() override;

protected:
    const char* ClassName() const override { return "ImmortalStarItem"; }
    void OnCollected() override { useImmortal(); }
};

}  // namespace game
