#pragma once
// The super-jump boots: touching them raises the jump height by jumpBoost for
// duration seconds (the run context adds each boost and restores the base
// height when the last one ends).
#include "game/pickups/PickupItem.h"

namespace game {

class SuperJumpItem : public PickupItem {
public:
    float jumpBoost = 2.5f;  // added jump height
    float duration = 10.f;   // seconds

protected:
    const char* ClassName() const override { return "SuperJumpItem"; }
    void OnCollected() override;
};

}  // namespace game
