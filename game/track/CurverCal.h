#pragma once
// Computes the bend offset of its object without moving it, for scene
// objects whose own code places things on the bent world.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

class CurverCal : public engine::Component {
public:
    engine::Ref<engine::Transform> cam;  // the run camera, taken when enabled
    engine::Vec3 basePosition{0.f};      // world position when enabled
    float offsetX = 0.f;
    float offsetY = 0.f;

    // (offsetX, offsetY, 0); logged at information level.
    engine::Vec3 GetOffset() const;

    void OnEnable() override;
    void Update() override;
};

}  // namespace game
