#pragma once
// Older clean-up component: removes its own object once the runner is more
// than distanceBeforeDestroy past it along z. Finds the runner by the
// "Player" tag when the scene did not set it.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace game {

class SelfDestroyScence : public engine::Component {
public:
    engine::Ref<engine::GameObject> player;  // may be unset
    float distanceBeforeDestroy = 100.f;

    void Start() override;
    void Update() override;
};

}  // namespace game
