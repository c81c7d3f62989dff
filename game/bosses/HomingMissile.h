#pragma once
// The missile the bat and UFO bosses and the flying saucers fire at the
// runner. It starts ahead, steers toward the runner at 1.6 times the runner's
// real forward speed but never along the running direction (a missile left
// behind only moves across), loses its lock within 3 units and flies straight
// on at 0.7 times that speed. Touching the runner it is blocked by a raised
// shield, or hits through the runner's hit handler. The first missile within
// 28 units on a device stops time and shows the shield tutorial until the
// shield button is pressed. Its creator schedules its destruction.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

class HomingMissile : public engine::Component {
public:
    static constexpr const char* kTutorialKey = "ismissiletutorial";
    static constexpr float kLockedFactor = 1.6f;
    static constexpr float kUnlockedFactor = 0.7f;
    static constexpr float kTutorialDistance = 28.f;
    static constexpr float kEffectOffset = 1.5f;

    engine::Ref<engine::Transform> target;  // the runner's root, taken at start
    float speed = 32.f;                     // units per second, recomputed each frame
    float NoLockDistance = 3.f;
    bool lockedOn = true;
    engine::Vec3 finalDirection{0.f};  // the last steering direction
    bool ismissiletutorial = false;    // read at creation

    // The step toward `target` from `from`: unit length (or zero), never +z.
    static engine::Vec3 SteerDirection(const engine::Vec3& from, const engine::Vec3& to);

    void Explode();
    // The shield button's handler while the shield tutorial is up.
    static void CloseShieldTutorial();
    static bool TutorialOpen();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void OpenShieldTutorial();
    bool exploded_ = false;
};

}  // namespace game
