// UIManager: the shop's purchase, the bag's sale and the one-character
// purchase button. Each asks the server, which decides the price, and applies
// its answer to the in-memory profile; the next profile load replaces it.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/l10n/Localization.h"
#include "game/effects/AudioManager.h"
#include "game/online/OnlineManager.h"
#include "game/outfit/BagSwitcher.h"
#include "game/outfit/CharacterSelectHandle.h"
#include "game/profile/ItemData.h"
#include "game/profile/PlayerData.h"
#include "game/ui/UIManager.h"
#include "game/ui/YesNoDialog.h"

namespace game {

namespace {

void CoinsEffect() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFXByName("coins");
}

}  // namespace

// The hundreds of the id choose the type: 345 is "bottom", while 99 and 700 fall through to
// "misc". The result is the key for PlayerData::BagList, so a new range needs a matching list
// there.
std::string UIManager::GetItemType(int itemId) {
    if (itemId >= 100 && itemId <= 199) return "hat";
    if (itemId >= 200 && itemId <= 299) return "top";
    if (itemId >= 300 && itemId <= 399) return "bottom";
    if (itemId >= 400 && itemId <= 499) return "shoes";
    if (itemId >= 500 && itemId <= 599) return "wing";
    if (itemId >= 600 && itemId <= 699) return "gun";
    return "misc";
}

// Asks first and contacts the server only on yes. The catalogue serves just to name the item in
// the question; an item it doesn't know is shown by its id. The dialog gets price 0, which hides
// the amount and the diamond.
void UIManager::BuyItem(int itemId) {
    const ItemData* catalog = ItemData::Instance();
    const ItemInfo* info = catalog ? catalog->GetItemInfo(itemId) : nullptr;
    const std::string name = info ? info->GetLocalizeName() : std::to_string(itemId);
    const std::string question = engine::Localization::GetString(kTableName, "confirm_buy_item", name);
    YesNoDialog* dialog = YesNoDialog::Instance();
    if (!dialog) {
        engine::Log::Warning("BuyItem: no question dialog");
        return;
    }
    engine::Ref<UIManager> self(this);
    dialog->Show(
        question,
        [self, itemId] {
            OnlineManager* online = OnlineManager::Instance();
            if (!online) return;
            online->BuyItemOnServer(itemId, [self, itemId](bool success, const std::string& message, int boughtCredit) {
                // The answer can outlive the manager. In that case the profile is left untouched
                // as well, until it is next loaded.
                if (!self) return;
                if (!success) {
                    self->ShowError(message);
                    return;
                }
                CoinsEffect();
                if (PlayerData* profile = PlayerData::Instance()) {
                    // The server reports the price as a positive number, which is subtracted: 10
                    // lowers the credit by 10, and the reward panel below receives -10.
                    profile->credit -= boughtCredit;
                    const std::string type = GetItemType(itemId);
                    // No check for duplicates: buying the same item twice stores its id twice, one
                    // entry per copy, and SellItem takes out one at a time.
                    if (std::vector<int>* list = profile->BagList(type)) list->push_back(itemId);
                    else engine::Log::Warning("Item " + std::to_string(itemId) + " has no known type: not stored");
                }
                self->updateAllCoin();
                self->ShowRewardBoss(0, itemId, -boughtCredit);
            });
        },
        [itemId] { engine::Log::Info("Purchase of item " + std::to_string(itemId) + " declined"); }, 0);
}

// Sends the sale at once, without a question of its own. On success one copy leaves the bag,
// through BagSwitcher when there is one and otherwise straight from the profile's list. That
// fallback erases only the first match, so further copies of the same id stay.
void UIManager::SellItem(int itemId) {
    OnlineManager* online = OnlineManager::Instance();
    if (!online) return;
    engine::Ref<UIManager> self(this);
    online->SellItemOnServer(itemId, [self, itemId](bool success, const std::string& message, int sold) {
        if (!self) return;
        if (!success) {
            self->ShowError(message);
            return;
        }
        CoinsEffect();
        if (PlayerData* profile = PlayerData::Instance()) profile->credit += sold;
        self->updateAllCoin();
        // The copy captured when the sale was asked for leaves the bag.
        if (BagSwitcher* bag = BagSwitcher::Instance()) bag->RemoveOneItemUI(itemId);
        else if (PlayerData* profile = PlayerData::Instance())
            if (std::vector<int>* list = profile->BagList(GetItemType(itemId)))
                if (auto it = std::find(list->begin(), list->end(), itemId); it != list->end()) list->erase(it);
        // A sale passes 0 as the item and a positive amount, where a purchase passes the item's id
        // and a negative one.
        self->ShowRewardBoss(0, 0, sold);
    });
}

// The string argument is ignored; the character asked for is fixed. The callback captures nothing,
// so it works even if this manager is gone when the answer arrives.
void UIManager::onBuyCharacterClick(const std::string&) {
    OnlineManager* online = OnlineManager::Instance();
    if (!online) return;
    online->BuyCharacterOnServer("Dovrin", [](bool success, const std::string& msg, int remainingCoins) {
        if (!success) {
            engine::Log::Info("Character purchase refused: " + msg + " (coins left " + std::to_string(remainingCoins) +
                              ")");
            return;
        }
        engine::Log::Info("Character bought; coins left " + std::to_string(remainingCoins));
        if (PlayerData* profile = PlayerData::Instance()) {
            // The server sends the balance left, so it replaces the old one, unlike credit, which
            // moves by a difference.
            profile->coin = remainingCoins;
            profile->CharacterAvailable.push_back("Dovrin");
        }
        // Runs after the name has been added, so the buttons are refreshed with the new character
        // already in the profile.
        if (CharacterSelectHandle* roster = CharacterSelectHandle::Instace()) roster->UpdateCharactersButton();
    });
}

}  // namespace game
