#pragma once
// The coin-magnet pickup: touching it switches the game-wide magnet flag on
// for 10 s. The countdown runs on the run context, so it outlives the hidden
// pickup; touching the same pickup again restarts the 10 s.
#include "engine/core/Routine.h"
#include "game/pickups/PickupItem.h"

namespace game {

class MagnetManager : public PickupItem {
public:
    static constexpr float kSeconds = 10.f;

    engine::RoutineHandle countdown;  // the countdown this pickup started last

protected:
    const char* ClassName() const override { return "MagnetManager"; }
    void OnCollected() override;
};

}  // namespace game
