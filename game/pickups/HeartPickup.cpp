/*
 * Runs one use of the heart, either from Collect after a contact or from a direct call to
 * useHeart. Effect, life, count and sound are independent steps, and each is skipped alone when
 * its manager or the runner is absent.
 */
#include "game/pickups/HeartPickup.h"

#include "engine/core/GameObject.h"
#include "game/effects/AudioManager.h"
#include "game/effects/ParticlesManager.h"
#include "game/progress/FinishTrigger.h"
#include "game/run/PlayerInfo.h"
#include "game/run/RefHolder.h"

namespace game {

void HeartPickup::Awake() {
    PickupItem::Awake();
    // The cast holds because AddOperation hands the callback the same object that registered it
    // here.
    AddOperation("useHeart", [](PickupItem& item) { static_cast<HeartPickup&>(item).useHeart(); });
}

void HeartPickup::useHeart() {
    RefHolder* context = RefHolder::Instance();
    engine::GameObject* runner = context ? context->thePlayer.get() : nullptr;
    if (ParticlesManager* effects = ParticlesManager::Instance(); effects && runner) {
        engine::Transform* model = context->playerModel ? &context->playerModel->transform() : nullptr;
        effects->PlayEffect("HeartHeal", runner->transform().position(), engine::QuatIdentity(), model);
    }
    // Lives go to the PlayerInfo on the runner object itself, so without a runner only the count
    // and the sounds remain.
    if (PlayerInfo* info = runner ? runner->GetComponent<PlayerInfo>() : nullptr) info->AddLife(lifeValue);
    if (FinishTrigger* record = Record()) ++record->heartPickUp;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayHeartPick();
    PickupLine("Heart");
}

}  // namespace game
