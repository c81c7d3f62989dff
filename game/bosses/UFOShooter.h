#pragma once
// On a flying saucer of the flying obstacle pool: each time the saucer is put
// into play (enabled while the game is in Playing), one chance in ten that it
// fires one homing missile a second later. Enabled outside Playing it stays
// quiet until its next enabling.
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace game {

class UFOShooter : public engine::Component {
public:
    static constexpr float kFireDelay = 1.f;
    static constexpr float kFireChance = 0.1f;
    static constexpr float kMissileSeconds = 10.f;

    engine::PrefabPtr missileTemplate;      // scene data
    engine::Ref<engine::Transform> player;  // the runner, set when enabled

    engine::Routine FireRoutine();
    void FireMissile();

    void OnEnable() override;
};

}  // namespace game
