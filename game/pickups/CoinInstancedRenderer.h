#pragma once
// The road coins: not scene objects but a ring of maxCoins world positions
// ahead of the runner, all drawn every frame with one instanced draw of the
// coin mesh (in every game state, also behind the menu where the runner stands
// still). A coin is collected by a distance test, and each collected or passed
// coin is laid again at the front of the ring. A collected coin is worth 1, 2,
// 3 or 5 by the runner's track position alone; it is counted into the run's
// coin total and the run record's tier counters and coin accumulator. With the
// magnet on, coins within 10 fly to the runner; during wing flight they rise
// to the flight height.
// The position list never grows after the scene start and the placement list
// is refilled in place: a frame allocates nothing.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"

namespace engine {
class Mesh;
}

namespace game {

class CoinInstancedRenderer : public engine::Component {
public:
    // Fixed by the game, not scene data.
    static constexpr float kMagnetReach = 10.f;   // units
    static constexpr float kPullSpeed = 100.f;    // magnet pull and flight rise, units per second
    static constexpr float kFlightHeight = 15.f;  // the height coins rise to during wing flight
    static constexpr float kDepthScale = 0.4f;
    static constexpr float kFirstCoinAhead = 5.f;
    static constexpr float kStartJitter = 10.f;  // +- units on the spacing of the first ring

    // One value band: a runner z above `above` (strictly) earns `value`.
    enum class Tier { Green, Yellow, Red, White };
    struct Band {
        float above;
        int value;
        Tier tier;
    };
    // Highest band first; the last one takes everything at or below 2,500.
    static constexpr Band kBands[] = {
        {8000.f, 5, Tier::White},
        {5000.f, 3, Tier::Red},
        {2500.f, 2, Tier::Yellow},
        {-1.0e30f, 1, Tier::Green},
    };
    static const Band& BandAt(float playerZ);

    // Scene data.
    const engine::Mesh* coinMesh = nullptr;
    engine::MaterialPtr coinMaterial;   // value 1
    engine::MaterialPtr coinMaterial2;  // value 2
    engine::MaterialPtr coinMaterial3;  // value 3
    engine::MaterialPtr coinMaterial4;  // value 5
    engine::Ref<engine::Transform> player;
    // Fixed settings.
    int maxCoins = 15;
    float collectDistance = 2.2f;
    float despawnBehindDistance = 5.f;
    float coinSpacing = 12.f;
    float coinScale = 0.6f;
    float rotationSpeed = 450.f;  // degrees per second
    // State.
    std::vector<engine::Vec3> coinPositions;  // world positions, maxCoins long
    std::vector<engine::Mat4> matrices;       // this frame's placements
    float lastZPos = 0.f;                     // track position of the next re-laid coin
    float currentRotation = 0.f;              // degrees

    // Counts one collected road coin at the runner's track position.
    void coinPointer(float playerZ);
    // The material drawn at the runner's track position.
    const engine::MaterialPtr& MaterialAt(float playerZ) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void RegisterOperations();
    bool registered_ = false;
};

}  // namespace game
