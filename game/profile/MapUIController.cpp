/*
 * Compares places in the grade order rather than the grade texts, whose alphabetical order would
 * differ.
 */
#include "game/profile/PlayerData.h"
#include "game/profile/MapUIController.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/profile/PlayerData.h"

namespace game {

void MapUIController::enableUIRank() {
    const std::string grade = PlayerData::Instance() ? PlayerData::Instance()->rank : std::string();
    const auto found = rankOrder.find(grade);
    if (found == rankOrder.end()) {
        engine::Log::Error("MapUIController.enableUIRank: rank grade '" + grade + "' is not in the grade order");
        return;
    }
    // Grade C has place 2, so both buttons are usable (2 >= 0 and 2 >= 1); grade E has place 0, so
    // only rankE is.
    if (rankE) rankE->interactable = found->second >= rankOrder.at("E");
    if (rankD) rankD->interactable = found->second >= rankOrder.at("D");
}

}  // namespace game
