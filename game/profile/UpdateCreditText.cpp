/*
 * Copies the profile's credit balance into the label on each enable, showing 0 while no profile
 * exists.
 */
#include "game/profile/PlayerData.h"
#include "game/profile/UpdateCreditText.h"

#include <string>

#include "engine/ui/Label.h"
#include "game/profile/PlayerData.h"

namespace game {

void UpdateCreditText::OnEnable() {
    if (creditText) creditText->SetText(std::to_string(PlayerData::Instance() ? PlayerData::Instance()->credit : 0));
}

}  // namespace game
