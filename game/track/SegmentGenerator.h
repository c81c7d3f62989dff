#pragma once
// Older start-of-scene generator, kept for scenes that still carry it: when
// the scene starts it turns the grey distance fog on and places one random
// piece with a scatter of obstacles and maybe a heart. It takes no part in
// the endless track (SegmentGen) and places nothing later.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"

namespace game {

class SegmentGenerator : public engine::Component {
public:
    std::vector<engine::PrefabPtr> segmentPrefabs;
    engine::PrefabPtr obstaclePrefab;
    int obstaclePerSegment = 5;
    engine::PrefabPtr heartPrefab;  // may be unset
    float heartSpawnChance = 0.5f;
    engine::Ref<engine::GameObject> fadein;  // may be unset

    void Start() override;
};

}  // namespace game
