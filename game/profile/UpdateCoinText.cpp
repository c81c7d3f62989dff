#include "game/profile/UpdateCoinText.h"

#include <string>

#include "engine/ui/Label.h"
#include "game/run/NotBuiltYet.h"

namespace game {

void UpdateCoinText::OnEnable() {
    if (coinText) coinText->SetText(std::to_string(NotBuiltYet::Read("PlayerData.coin", 0)));
}

}  // namespace game
