#pragma once
// Puts an object that is not drawn with a bending material (a spawned
// effect) on the bent world: the object stays pinned where it was enabled,
// shifted each frame by the bend offset seen from the run camera. A parent's
// later motion does not carry it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

class ParticleCurver : public engine::Component {
public:
    engine::Ref<engine::Transform> cam;  // the run camera, taken when enabled
    engine::Vec3 basePosition{0.f};      // world position when enabled

    void OnEnable() override;
    void Update() override;
};

}  // namespace game
