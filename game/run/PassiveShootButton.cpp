#include "game/run/PassiveShootButton.h"

#include "game/run/PlayerMovement.h"
#include "game/ui/UIManager.h"

namespace game {

void PassiveShootButton::OnPointerDown(engine::PointerEventData&) {
    if (!playerMovement || playerMovement->isShooting) return;
    if (UIManager* shell = UIManager::Instance(); shell && shell->isEditMode) return;
    playerMovement->isShooting = true;
    // Hosted by the runner: the routine ends with the player, not with the HUD.
    shootRoutine_ = engine::StartRoutine(*playerMovement, playerMovement->HoldShoot());
}

void PassiveShootButton::OnPointerUp(engine::PointerEventData&) {
    if (playerMovement) playerMovement->isShooting = false;
    engine::StopRoutine(shootRoutine_);
}

}  // namespace game
