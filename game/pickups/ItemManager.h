#pragma once
// Puts the power-up pickups on the track. The scene gives one pickup object
// per kind (the heart first: Play raises the first chance by 0.003 a heart
// skill level). Each pickup has its own placement routine: during play it
// rolls spawnChances[i] every 10 to 11 s and, on success, moves the pickup
// 2 above the ground found by a downward ray 70 to 120 units ahead of the
// runner, or 1.5 above one of the UFO boss's far platforms while that fight
// lasts, and grows it in with an effect. A sweep every 4 s hides the pickups
// the runner has left more than recycleDistance behind. The pickups are
// reused: a taken or passed pickup waits hidden until its routine places it
// again. Outside Playing the routines only wait; a roll whose wait began in
// play still happens after the state changed.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Transform.h"

namespace game {

class UFOBoss;

class ItemManager : public engine::Component {
public:
    static constexpr float kIdleSeconds = 5.f;        // re-test of the state outside Playing; the pause after a roll
    static constexpr float kRollWaitMin = 5.f, kRollWaitMax = 6.f;
    static constexpr float kBandMin = 10.f, kBandMax = 60.f;  // beyond spawnZOffset
    static constexpr float kRayHeight = 10.f;
    static constexpr float kRayLength = 20.f;
    static constexpr float kAboveGround = 2.f;
    static constexpr float kAbovePlatform = 1.5f;
    static constexpr size_t kMinPlatforms = 6;  // the platform at index 5 onwards: the far ones
    static constexpr float kSweepSeconds = 4.f;
    static constexpr float kHeartGrowScale = 6.f;
    static constexpr float kGrowScale = 3.f;
    static constexpr float kAboveRunner = 1.5f;  // PlaceAhead's height over the runner's feet

    static ItemManager* Instance() { return instance_.get(); }

    engine::Ref<engine::Transform> player;
    std::vector<engine::Ref<engine::Transform>> items;  // one per kind, the heart first
    float xMin = -5.f, xMax = 5.f;
    float spawnZOffset = 60.f;
    float recycleDistance = 20.f;
    std::vector<float> spawnChances{0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 1.f};
    engine::Ref<UFOBoss> uFOBoss;

    // One roll's placement of pickup i (steps 4 to 6 of its routine); false
    // when the ground ray found nothing.
    bool PlaceItem(size_t i);
    // Hides every shown pickup more than recycleDistance behind the runner.
    void Sweep();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static engine::Routine PlacementRoutine(engine::Ref<ItemManager> self, size_t i);
    static engine::Routine SweepRoutine(engine::Ref<ItemManager> self);

    static engine::SingleInstance<ItemManager> instance_;
    bool registered_ = false;
};

}  // namespace game
