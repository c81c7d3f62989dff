#pragma once
// Explosions beside the track: from the scene start, in every state, every
// 5 s with a chance of 0.3 one goes off at x = 8.5 or -8.5 (either side of
// the road), 0 to 8 up and 15 to 50 ahead of the player, with its sound.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
}

namespace game {

class RandomExplosion : public engine::Component {
public:
    static constexpr float kChance = 0.3f;
    static constexpr float kSideX = 8.5f;
    static constexpr float kMaxHeight = 8.f;
    static constexpr float kMinAhead = 15.f;
    static constexpr float kMaxAhead = 50.f;
    static constexpr float kPeriod = 5.f;  // seconds

    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    static engine::Routine ExplodeLoop(engine::Ref<RandomExplosion> self);
    void MaybeExplode();
    engine::Ref<engine::GameObject> player_;
};

}  // namespace game
