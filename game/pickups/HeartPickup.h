#pragma once
// The heart: gives lifeValue lives (capped at the maximum) with a healing
// effect on the runner's model. It counts a heart picked up even at full
// lives. The heart skill calls useHeart from the stock. The pickup's object
// name contains "heart": the placement grows it larger and counts it born.
#include "game/pickups/PickupItem.h"

namespace game {

class HeartPickup : public PickupItem {
public:
    int lifeValue = 1;  // lives per use

    void useHeart();

    void Awake() override;

protected:
    const char* ClassName() const override { return "HeartPickup"; }
    void OnCollected() override { useHeart(); }
};

}  // namespace game
