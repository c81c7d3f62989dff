#pragma once
// Scatters a few obstacle copies around a centre point, once, when its
// object first starts (a pooled copy: at its first showing). The copies
// become children of its object and move, show and hide with it from then on.
#include "engine/core/Component.h"
#include "engine/core/InlineVector.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

class HardObstacle : public engine::Component {
public:
    engine::Ref<engine::Transform> centerPoint;
    engine::InlineVector<engine::PrefabPtr, 4> obstacles;
    int numberToSpawn = 2;
    float rangeX = 10.f;  // largest sideways offset from the centre, either way
    float rangeZ = 10.f;  // largest offset along z, either way
    float yOffset = 0.5f;

    void Start() override;
};

}  // namespace game
