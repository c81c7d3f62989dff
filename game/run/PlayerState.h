#pragma once
// Applies the game state to the player rig: in the menu the camera eases to
// the menu pose and the run's scripts are off; for a run the camera eases into
// the run pose and the scripts and the player's collider come on; at game over
// the scripts and the collider go off. Listens to GameManager.OnGameStateChanged
// from OnEnable (when the manager already exists) and again from Start.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "game/run/GameState.h"

namespace game {

class FollowCamera;

class PlayerState : public engine::Component {
public:
    engine::Ref<engine::GameObject> player;      // its first collider is switched by state
    engine::Ref<engine::GameObject> MainCamera;  // carries FollowCamera
    std::vector<engine::Ref<engine::Component>> scriptsToControl;  // empty entries are skipped
    float transitionDuration = 7.f;  // seconds of the ease into the run pose
    engine::Ref<FollowCamera> cameraScript;  // taken from MainCamera when the scene starts

    void HandleGameStateChanged(GameState newState);
    void SetControlledScriptsEnabled(bool enabled);
    // Starts the state ease; the handle replaces the previous one.
    void SmoothCameraTransition(const engine::Quat& targetRotation, const engine::Vec3& targetOffset,
                                float duration);

    bool easing() const { return cameraTransition_.running(); }

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::RoutineHandle cameraTransition_;
};

}  // namespace game
