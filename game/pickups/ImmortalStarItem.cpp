/*
 * Runs one use of the star: it works out a duration from the profile's star level, then hands that
 * one value to the effect strip, the blink and the speed boost so that they agree.
 */
#include "game/pickups/ImmortalStarItem.h"

#include "game/effects/AudioManager.h"
#include "game/profile/PlayerData.h"
#include "game/progress/FinishTrigger.h"
#include "game/run/RefHolder.h"

namespace game {

void ImmortalStarItem::Awake() {
    PickupItem::Awake();
    AddOperation("useImmortal", [](PickupItem& item) { static_cast<ImmortalStarItem&>(item).useImmortal(); });
}

void ImmortalStarItem::useImmortal() {
    const PlayerData* profile = PlayerData::Instance();
    // Level 4 gives 5 + 0.25 x 4 = 6 seconds; a missing profile counts as level 0 and gives 5.
    const float d = DurationFor(profile ? profile->skill_star : 0);
    immortalDuration = d;
    if (FinishTrigger* record = Record()) ++record->starUsed;
    ShowEffect("Immortal", d);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayImmortal();
    PickupLine("Star");
    if (RefHolder* context = RefHolder::Instance()) {
        context->StartImmortalBlink(d);
        context->BoostForwardSpeed(kBoostedSpeed, d);
    }
}

}  // namespace game
