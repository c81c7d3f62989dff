#pragma once
// The safety volume under the track: a runner that falls into it is put back
// 0.5 above the top of the volume's bounds (PlayerMovement.RespawnPlayer,
// only while Playing). The volume's own collider gives the height.
#include "engine/core/Component.h"

namespace engine {
class Collider;
}

namespace game {

class fallOfTheMap : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
