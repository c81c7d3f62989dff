#pragma once
// The ammunition pickup and the ammunition refill. useAmmo adds 100 bullets,
// capped at the maximum; touching the pickup first takes 50 away, so a pickup
// gives min(bullets + 50, maxBullets). The tnt-slot skill and the boss
// tutorial call useAmmo directly. Ammunition counts nothing in the run record.
#include "game/pickups/PickupItem.h"

namespace game {

class BulletItem : public PickupItem {
public:
    static constexpr int kRefill = 100;
    static constexpr int kPickupShortfall = 50;

    void useAmmo();

    void Awake() override;

protected:
    const char* ClassName() const override { return "BulletItem"; }
    void OnCollected() override;
};

}  // namespace game
