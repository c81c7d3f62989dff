/*
 * Polls the game state each frame and switches two groups of cameras to match it. Nothing is
 * remembered between frames, so a camera changed elsewhere is put right on the next frame in the
 * menu or a run.
 */
#include "game/run/CameraManager.h"

#include "engine/core/GameObject.h"
#include "game/run/GameManager.h"

namespace game {
namespace {

// Skips empty references and acts only on a change, since it runs each frame.
void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

}  // namespace

void CameraManager::SetMenuCameras(bool on) {
    SetActive(characterCamera, on);
    SetActive(clothCamera, on);
    SetActive(visitCamera, on);
    SetActive(characterWithClothCamera, on);
}

void CameraManager::SetRunCameras(bool on) {
    SetActive(skyCamera, on);
    SetActive(lensCamera, on);
}

void CameraManager::Update() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    switch (gm->CurrentState()) {
        case GameState::MainMenu:
            SetRunCameras(false);
            SetMenuCameras(true);
            break;
        case GameState::Playing:
            SetMenuCameras(false);
            SetRunCameras(true);
            break;
        default:
            break;
    }
}

}  // namespace game
