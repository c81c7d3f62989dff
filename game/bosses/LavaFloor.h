#pragma once
// The lava floor of the UFO fight: shown when the UFO enters, it follows the
// runner 10 units behind (its z only) and burns with "lava_burn" when the
// runner touches it; the harm comes from the hit handler the scene puts on
// it. At the UFO's death it plays "LavaOut" and is hidden 8 s later.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace game {

class LavaFloor : public engine::Component {
public:
    static constexpr float kSinkSeconds = 8.f;

    engine::Ref<engine::Transform> player;  // scene data: the runner
    float zOffset = -10.f;                  // the lava's z relative to the runner's

    // Starts LavaDownCouroutine (nothing in the game calls this; the UFO
    // starts the routine itself).
    void LavaOff();
    engine::Routine LavaDownCouroutine();

    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
