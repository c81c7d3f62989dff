#pragma once
// A rigid body marker. Nothing is simulated: every motion is scripted by
// setting transforms. Its presence (on a collider's object or a parent) is
// what lets a trigger pair report OnTriggerEnter.
#include "engine/core/Component.h"

namespace engine {

class Rigidbody : public Component {
public:
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool on) { isKinematic_ = on; }
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on) { useGravity_ = on; }

    // Known to the PhysicsWorld from Awake to OnDestroy.
    void Awake() override;
    void OnDestroy() override;

private:
    bool isKinematic_ = false;
    bool useGravity_ = true;
    bool listed_ = false;
};

}  // namespace engine
