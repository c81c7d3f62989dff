/*
 * Touching the charge and running the "useTNT" operation both end in useTNT, which gives its
 * feedback first and clears obstacles last.
 */
#include "game/pickups/TNTItem.h"

#include "game/effects/AudioManager.h"
#include "game/progress/FinishTrigger.h"
#include "game/run/RefHolder.h"

namespace game {

void TNTItem::Awake() {
    PickupItem::Awake();
    AddOperation("useTNT", [](PickupItem& item) { static_cast<TNTItem&>(item).useTNT(); });
}

void TNTItem::useTNT() {
    if (FinishTrigger* record = Record()) ++record->tntUsed;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayBomb();
    PickupLine("Bomb");
    ShowEffect("TNT", kDisplaySeconds);
    // The use is already counted here, so it stands even without a run context; one use asks for
    // up to 3 x 5 = 15 obstacles.
    if (RefHolder* context = RefHolder::Instance()) {
        context->ClearClosestObstacles(kClearAmount);
        context->ClearRunningObstacles(kClearAmount);
        context->ClearFlyingObstacles(kClearAmount);
    }
}

}  // namespace game
