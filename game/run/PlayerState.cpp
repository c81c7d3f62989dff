/*
 * Turns each game state into a camera ease and into switching the controlled scripts and the
 * player's collider on or off. The event from GameManager reaches HandleGameStateChanged, which
 * stops the running ease, then starts the one for the new state and sets the switches. Start also
 * applies the current state once, since no event announces it.
 */
#include "game/run/PlayerState.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/run/FollowCamera.h"
#include "game/run/GameManager.h"

namespace game {

// Does nothing when the manager does not exist yet; Start then makes the subscription.
void PlayerState::OnEnable() {
    if (GameManager* manager = GameManager::Instance())
        manager->OnGameStateChanged.Add(this, &PlayerState::HandleGameStateChanged);
}

void PlayerState::OnDisable() {
    if (GameManager* manager = GameManager::Instance())
        manager->OnGameStateChanged.Remove(this, &PlayerState::HandleGameStateChanged);
}

void PlayerState::Start() {
    cameraScript = MainCamera ? MainCamera->GetComponent<FollowCamera>() : nullptr;
    if (GameManager* manager = GameManager::Instance()) {
        manager->OnGameStateChanged.Add(this, &PlayerState::HandleGameStateChanged);
        HandleGameStateChanged(manager->CurrentState());
    }
    // Comes after the current state is applied, so the scripts begin switched off whatever that
    // state is; a later change to Playing switches them on.
    SetControlledScriptsEnabled(false);
}

void PlayerState::OnDestroy() {
    // The subscription made in Start has no matching removal; a handler left
    // behind would be called on a destroyed component.
    if (GameManager* manager = GameManager::Instance())
        while (manager->OnGameStateChanged.Remove(this, &PlayerState::HandleGameStateChanged)) {
        }
}

void PlayerState::HandleGameStateChanged(GameState newState) {
    engine::Log::Info("Player state: " + std::string(GameStateName(newState)));
    // Stopped on every change, so two eases do not pull at the camera together. Paused, Login and
    // Winning start no new one and leave the scripts and collider as they are.
    engine::StopRoutine(cameraTransition_);

    switch (newState) {
        case GameState::MainMenu:
            SmoothCameraTransition(engine::QuatFromEuler(FollowCamera::kMenuRotation), FollowCamera::kMenuOffset,
                                   FollowCamera::kMenuDuration);
            SetControlledScriptsEnabled(false);
            break;
        case GameState::Playing:
            SmoothCameraTransition(engine::QuatFromEuler(FollowCamera::kRunRotation), FollowCamera::kRunOffset,
                                   transitionDuration);
            SetControlledScriptsEnabled(true);
            if (player)
                if (auto* collider = player->GetComponent<engine::Collider>()) collider->SetEnabled(true);
            break;
        case GameState::GameOver:
            SetControlledScriptsEnabled(false);
            // The collider goes off so that the runner takes no more contacts; Playing switches it
            // back on.
            if (player)
                if (auto* collider = player->GetComponent<engine::Collider>()) collider->SetEnabled(false);
            break;
        case GameState::Paused:
        case GameState::Login:
        case GameState::Winning:
            break;
    }
}

void PlayerState::SetControlledScriptsEnabled(bool enabled) {
    for (auto& script : scriptsToControl)
        if (script) script->SetEnabled(enabled);
}

void PlayerState::SmoothCameraTransition(const engine::Quat& targetRotation, const engine::Vec3& targetOffset,
                                         float duration) {
    // Without a camera no ease starts, and the script and collider switches still work.
    if (!MainCamera) return;
    cameraTransition_ = engine::StartRoutine(
        *this, FollowCamera::SmoothCameraTransition(engine::Ref<engine::Transform>(&MainCamera->transform()),
                                                    cameraScript, targetRotation, targetOffset, duration));
}

}  // namespace game
