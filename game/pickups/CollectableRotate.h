#pragma once
// An extra coin: a spinning coin object with a trigger volume, worth
// pointValue coins when the runner touches it (it then hides until the extra
// coin manager lays it out again). With the game-wide magnet on it flies to a
// runner within magnetRange; during wing flight it rises to the flight height.
// It also owns the magnet flag that the road coins read: the magnet pickup
// switches it on, its countdown and the run context's magnet timer switch it
// off, and every extra coin clears it when it starts, so a flag left on before
// a scene reload is off in the rebuilt scene.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace game {

class PlayerMovement;

class CollectableRotate : public engine::Component {
public:
    static constexpr float kFlightHeight = 15.f;  // the height coins rise to during wing flight

    float rotateSpeed = 360.f;  // degrees per second about its own up axis
    int pointValue = 1;         // coins added when touched
    float magnetRange = 15.f;   // units
    float magnetSpeed = 90.f;   // pull and rise, units per second
    static bool MagnetEnable;   // the game-wide coin magnet
    // Found at start: the object tagged "Player".
    engine::Ref<engine::Transform> player;
    engine::Ref<PlayerMovement> playerScript;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
