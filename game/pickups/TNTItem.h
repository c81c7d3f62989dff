#pragma once
// The TNT charge: clears the 5 nearest obstacles ahead in each of the three
// pools. Every wing landing fires it too (through SkillManager.tNTItem), and
// each firing counts a TNT use in the run record.
#include "game/pickups/PickupItem.h"

namespace game {

class TNTItem : public PickupItem {
public:
    static constexpr int kClearAmount = 5;
    static constexpr float kDisplaySeconds = 3.f;

    void useTNT();

    void Awake() override;

protected:
    const char* ClassName() const override { return "TNTItem"; }
    void OnCollected() override { useTNT(); }
};

}  // namespace game
