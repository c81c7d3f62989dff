#pragma once
// The curved-world bend. Far ahead the track seems to drop away and swing
// left or right; nothing in the world moves for it. Every 15 or 30 s a new
// turn (left, right or straight) is drawn; each frame the two bend strengths
// ease towards the turn's targets and are published as the shader globals
// "_SideWay_Strength" and "_Backward_Strength", which the world's materials
// (and the desktop vertex shader) read to offset their vertices by BendOffset.
// Runs in every game state from the scene start; one per game scene.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Transform.h"

namespace game {

class CurveShaderController : public engine::Component {
public:
    static CurveShaderController* Instance() { return instance_.get(); }

    // The one bend formula: the offset of a world point at track position z
    // seen from the run camera at z_cam, dz = z - z_cam, in world units.
    // For the bend followers: takes the run camera from the run context and the
    // follower's resting position when it is enabled. Without a run camera it
    // logs an error and switches the follower off (false).
    static bool TakeRunCamera(engine::Component& follower, engine::Ref<engine::Transform>& cam,
                              engine::Vec3& basePosition);
    // The current bend's offset of a point at `baseZ` seen from `cam` (zero without a bend).
    static engine::Vec3 CurrentOffset(float baseZ, const engine::Transform& cam);

    static engine::Vec3 BendOffset(float side, float back, float dz) {
        return engine::Vec3(side * dz * dz, back * dz * dz, 0.f);
    }

    // Seconds until the next turn; set by every turn.
    float interval = 8.f;
    // Time constant of the easing in seconds; set by every turn.
    float transitionDuration = 10.f;
    // Target of the downward bend, the same for every turn.
    float Ystrength = -0.1f;

    static inline const std::string SIDEWAY = "_SideWay_Strength";
    static inline const std::string BACKWARD = "_Backward_Strength";

    float currentSide = 0.f;
    float currentBack = 0.f;
    float targetSide = 0.f;
    float targetBack = 0.f;

    float CurrentX() const { return currentSide; }
    float CurrentY() const { return currentBack; }

    // Turn table: draw 0 left, 1 right, 2 straight.
    static constexpr float kTurnSide = 0.0015f;
    static constexpr float kTurnHold = 15.f;
    static constexpr float kTurnEase = 7.f;
    static constexpr float kStraightHold = 30.f;
    static constexpr float kStraightEase = 10.f;

    // Sets the targets and timings of one draw (0, 1 or 2).
    void ApplyTurn(int draw);
    // One easing step of `dt` seconds, then the shader globals.
    void EaseStep(float dt);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static engine::Routine RandomTurnLoop(engine::Ref<CurveShaderController> self);
    static engine::Routine SmoothUpdate(engine::Ref<CurveShaderController> self);

    static inline engine::SingleInstance<CurveShaderController> instance_;
    bool registered_ = false;
};

}  // namespace game
