/*
 * Turns the shared magnet flag on at contact and leaves a hosted routine to turn it off.
 */
#include "game/pickups/MagnetManager.h"

#include "game/effects/AudioManager.h"
#include "game/pickups/CollectableRotate.h"
#include "game/progress/FinishTrigger.h"
#include "game/run/RefHolder.h"

namespace game {

namespace {

// Touches only the static flag, so it needs no pickup to finish.
engine::Routine MagnetCountdown() {
    co_await engine::Seconds{MagnetManager::kSeconds};
    CollectableRotate::MagnetEnable = false;
}

}  // namespace

void MagnetManager::OnCollected() {
    if (FinishTrigger* record = Record()) ++record->magnetUsed;
    CollectableRotate::MagnetEnable = true;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayMagnet();
    PickupLine("Magnet");
    // Without this stop, a second touch at second 6 would still lose the magnet at second 10
    // instead of 16.
    if (countdown.running()) engine::StopRoutine(countdown);
    ShowEffect("Magnet", kSeconds);
    if (RefHolder* context = RefHolder::Instance()) countdown = context->StartHostedRoutine(MagnetCountdown());
}

}  // namespace game
