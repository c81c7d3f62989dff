#pragma once
// A falling obstacle: once the runner comes within 10 units before it (or is
// past it) it plays its "fall" animation and, a quarter second later, the
// falling sound. Pooled obstacles are re-enabled for reuse, which arms it again.
// Acts each frame in every game state.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Animator;
}

namespace game {

class FallTrigger : public engine::Component {
public:
    static constexpr float kTriggerDistance = 10.f;  // units along the track
    static constexpr float kSoundDelay = 0.25f;      // seconds

    bool triggered() const { return triggered_; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    static engine::Routine FallSound();

    engine::Ref<engine::Animator> animator_;
    engine::RoutineHandle pendingSound_;
    bool triggered_ = false;
};

}  // namespace game
