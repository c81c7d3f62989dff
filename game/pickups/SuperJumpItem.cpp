/*
 * One pickup counts a boot use, shows the effect, plays the sound and the line, then starts the
 * jump boost, skipping whichever of record, audio and run context is missing.
 */
#include "game/pickups/SuperJumpItem.h"

#include "game/effects/AudioManager.h"
#include "game/progress/FinishTrigger.h"
#include "game/run/RefHolder.h"

namespace game {

void SuperJumpItem::OnCollected() {
    if (FinishTrigger* record = Record()) ++record->bootsUsed;
    ShowEffect("SuperJump", duration);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySuperJump();
    PickupLine("Boot");
    if (RefHolder* context = RefHolder::Instance()) context->ActivateSuperJumpEffect(jumpBoost, duration);
}

}  // namespace game
