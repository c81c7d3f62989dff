#include "game/profile/UpdateCreditText.h"

#include <string>

#include "engine/ui/Label.h"
#include "game/run/NotBuiltYet.h"

namespace game {

void UpdateCreditText::OnEnable() {
    if (creditText) creditText->SetText(std::to_string(NotBuiltYet::Read("PlayerData.credit", 0)));
}

}  // namespace game
