/*
 * Copies the profile's coin balance into the label on each enable, showing 0 while no profile
 * exists.
 */
#include "game/profile/PlayerData.h"
#include "game/profile/UpdateCoinText.h"

#include <string>

#include "engine/ui/Label.h"
#include "game/profile/PlayerData.h"

namespace game {

void UpdateCoinText::OnEnable() {
    if (coinText) coinText->SetText(std::to_string(PlayerData::Instance() ? PlayerData::Instance()->coin : 0));
}

}  // namespace game
