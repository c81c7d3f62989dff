#pragma once
// The wings: useWing lifts the runner to targetY and carries it level for
// 10 + 0.5 x wing level seconds at boostedSpeed (the wing skill calls it from
// the stock). WingItem also owns the warp plane, the full-view effect object
// of the run context (RefHolder.warpPlane): a spinning two-colour surface in
// front of the camera whose "_Alpha" fades in and out. It is sky blue while
// changeBiome carries the runner high above the track into a new biome, and
// red from a boss's announcement until the boss dies (the boss scheduler
// rolls no boss while the plane is shown). The fades run on the run context;
// the two never stop one another, so the one that ends last decides whether
// the plane stays shown.
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "game/pickups/PickupItem.h"

namespace game {

class FollowCamera;

class WingItem : public PickupItem {
public:
    static constexpr float kBaseSeconds = 10.f;
    static constexpr float kSecondsPerLevel = 0.5f;
    static constexpr float kFlightSmoothSpeed = 10.f;
    // The warp plane's looks and the biome warp.
    static constexpr float kFadeSeconds = 1.5f;
    static constexpr float kWarpRotateSpeed = 20.f;
    static constexpr float kBossRotateSpeed = 10.f;
    static constexpr engine::Color kWarpColor1{1.f, 1.f, 1.f, 1.f};
    static constexpr engine::Color kWarpColor2{0.5294118f, 0.8078432f, 0.9215687f, 1.f};
    static constexpr engine::Color kBossColor1{1.f, 0.f, 0.f, 1.f};
    static constexpr engine::Color kBossColor2{0.8627452f, 0.1921569f, 0.1960784f, 1.f};
    static constexpr float kWarpHideDelay = 7.f;  // scaled seconds after the warp starts
    static constexpr float kWarpSpeed = 55.f;
    static constexpr float kWarpHeight = 115.f;
    static constexpr float kWarpSeconds = 6.f;  // level flight of the warp
    static constexpr float kTeleportScale = 2.f;

    float boostedSpeed = 60.f;  // forward speed in flight
    float duration = 0.f;       // seconds of level flight of the last use
    float targetY = 15.f;       // flight height
    engine::Ref<FollowCamera> cameraFollow;

    static float DurationFor(int wingLevel) { return kBaseSeconds + kSecondsPerLevel * static_cast<float>(wingLevel); }
    void useWing();
    // The biome warp: a flight to height 115 with 6 s of level flight behind the
    // sky-blue plane, which hides 8.5 s after the start.
    void changeBiome();

    void ShowWarpEffect();
    void ShowBossEffect();
    void HideEffect();
    static engine::Routine FadeInWarpEffect(engine::MaterialPtr warpMat, engine::Color targetColor1,
                                            engine::Color targetColor2, float targetRotateSpeed, float duration);
    static engine::Routine FadeOutEffect(engine::MaterialPtr warpMat, float duration);

    void Awake() override;

protected:
    const char* ClassName() const override { return "WingItem"; }
    void OnCollected() override { useWing(); }

private:
    void SwitchOffRunnerCapsule();
    void FlightCamera();
    engine::MaterialPtr PlaneMaterial() const;
    void FadeIn(const engine::Color& color1, const engine::Color& color2, float rotateSpeed);
};

}  // namespace game
