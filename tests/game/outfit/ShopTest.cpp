#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Prefs.h"
#include "engine/l10n/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIPath.h"
#include "game/outfit/BagSwitcher.h"
#include "game/outfit/CharacterSelectHandle.h"
#include "game/outfit/SendItemDialog.h"
#include "game/run/PlayerInfo.h"
#include "game/run/RefHolder.h"
#include "game/tables/CharacterPriceTable.h"
#include "game/tables/ItemTable.h"
#include "game/ui/UIManager.h"
#include "game/ui/YesNoDialog.h"
#include "tests/game/online/OnlineFixture.h"

namespace game::testing {

// The shop, the bag's sale and sending and the roster against a server that
// answers when the test says so.
class ShopTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        shell = UIManager::Instance();
        bag = BagSwitcher::Instance();
        ASSERT_NE(shell, nullptr);
        ASSERT_NE(bag, nullptr);
    }
    static bool Press(const std::string& path) { return engine::UIPath::Click(path, nullptr); }
    bool Yes() { return Press("Canvas/YesNoDialog/DialogPanel/YesButton"); }
    std::string RewardText() const { return shell->coinText ? shell->coinText->text() : ""; }
    const Json& LastPayload() const { return *functions().calls.back().payload; }
    // Opens the roster panel (its component wakes with it).
    CharacterSelectHandle* OpenRoster() {
        shell->ToggleCharacterSelcet();
        Step();
        return CharacterSelectHandle::Instace();
    }
    engine::Button* RosterButton(const std::string& id) const {
        engine::GameObject* go = engine::UIPath::Find("Canvas/CharacterSelect/" + id);
        return go ? go->GetComponent<engine::Button>() : nullptr;
    }
    std::string Caption(const std::string& id) const {
        engine::Button* b = RosterButton(id);
        auto* label = b ? b->GetComponentInChildren<engine::Label>() : nullptr;
        return label ? label->text() : "";
    }

    FakeFunctions& functions() const { return *fakes.functions; }
    UIManager* shell = nullptr;
    BagSwitcher* bag = nullptr;
};

// The prices the roster and the server share, and the category of an id.
TEST_F(ShopTest, PriceTablesAndItemTypesFromOneSetOfNumbers) {
    const std::pair<const char*, int> prices[] = {{"Tovik", 100},       {"Dovrin", 1'000'000}, {"Gulvane", 100'000},
                                                  {"Feblo", 50'000},    {"Okkado", 500'000},   {"Zinnet", 100'000},
                                                  {"Nobody", 9'999'999}};
    CharacterSelectHandle* roster = OpenRoster();
    ASSERT_NE(roster, nullptr);
    for (const auto& [id, price] : prices) {
        SCOPED_TRACE(id);
        EXPECT_EQ(roster->PriceOf(id), price);
        EXPECT_EQ(CharacterPriceTable::PriceOf(id), price);
    }
    const std::pair<int, const char*> types[] = {{101, "hat"}, {299, "top"}, {305, "bottom"}, {450, "shoes"},
                                                 {505, "wing"}, {600, "gun"}, {700, "misc"}, {99, "misc"}, {-1, "misc"}};
    for (const auto& [id, type] : types) {
        EXPECT_EQ(UIManager::GetItemType(id), type) << id;
        EXPECT_EQ(BagSwitcher::GetClothType(id) == "Unknown", std::string(type) == "misc") << id;
    }
}

// A purchase asks first (no amount shown), then charges what the server says
// and stores the item in its category; an id outside the categories is charged, not stored.
TEST_F(ShopTest, BuyAsksThenAppliesTheServersPrice) {
    struct Case {
        int id;
        int price;
        std::vector<int> PlayerData::*list;  // null: not stored
    };
    const Case cases[] = {{305, 40, &PlayerData::bottom}, {450, 10, &PlayerData::shoes}, {700, 5, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        profile->credit = 100;
        const size_t calls = functions().calls.size();
        shell->BuyItem(c.id);
        YesNoDialog* dialog = YesNoDialog::Instance();
        ASSERT_TRUE(dialog->dialogPanel->activeSelf());
        EXPECT_EQ(dialog->priceText->text(), "") << "a purchase shows no amount";
        EXPECT_FALSE(dialog->diamondImage->activeSelf());
        EXPECT_EQ(functions().calls.size(), calls) << "nothing is asked of the server before yes";
        ASSERT_TRUE(Yes());
        ASSERT_EQ(functions().calls.size(), calls + 1);
        EXPECT_EQ(functions().calls.back().name, "buyItem");
        functions().Reply(Json{{"success", true}, {"message", "ok"}, {"buyPrice", c.price}});
        Step();
        EXPECT_EQ(profile->credit, 100 - c.price);
        if (c.list) {
            EXPECT_EQ((profile->*c.list).back(), c.id);
        }
        EXPECT_EQ(RewardText(), "-" + std::to_string(c.price) + " Diamonds");
    }
    // No: nothing is bought.
    shell->BuyItem(101);
    ASSERT_TRUE(Press("Canvas/YesNoDialog/DialogPanel/NoButton"));
    Step();
    EXPECT_EQ(functions().unanswered(), 0u);
}

// The bag's sale: the question shows the item's sale price, the sell button
// rests 2 s, and a reply takes off the last copy of a worn gun.
TEST_F(ShopTest, SellingTheLastCopyOfAWornGunTakesItOffAndKeepsTheOldStatusLines) {
    profile->gun = {601, 602};
    profile->top = {201};
    bag->SwitchCatogary("gun");
    bag->currentItemId = 602;
    bag->EqquipCloth(false);
    const std::string damageBefore = bag->DamageStatus->text();
    bag->ExplainText(602);
    bag->OnClickSellItem();
    YesNoDialog* dialog = YesNoDialog::Instance();
    EXPECT_EQ(dialog->priceText->text(), "+" + std::to_string(ItemTable::Find(602)->sellPrice));
    EXPECT_TRUE(dialog->diamondImage->activeSelf());
    ASSERT_TRUE(Yes());
    EXPECT_FALSE(bag->sellButton->interactable);
    EXPECT_EQ(LastPayload()["itemId"], 602);
    // Another tile opened while the answer is on its way: the sold one still leaves.
    bag->ExplainText(601);
    functions().Reply(Json{{"success", true}, {"message", "sold"}, {"sellPrice", 1}});
    Step();
    EXPECT_EQ(profile->gun, std::vector<int>{601});
    EXPECT_EQ(profile->credit, 1);
    EXPECT_EQ(RewardText(), "1 Diamond");
    EXPECT_FALSE(engine::Prefs::HasKey("Equipped_Gun"));
    EXPECT_FALSE(bag->currentClothes.Has("Gun"));
    EXPECT_EQ(RefHolder::Instance()->bulletColor, engine::Color::red());
    EXPECT_FALSE(bag->explainPanel->activeSelf());
    EXPECT_EQ(bag->GetItemCount(602), 0);
    EXPECT_EQ(bag->DamageStatus->text(), damageBefore) << "not recomputed until the next change";
    StepSeconds(1.9);
    EXPECT_FALSE(bag->sellButton->interactable);
    StepSeconds(0.2);
    EXPECT_TRUE(bag->sellButton->interactable);

    // A copy sold while another category is shown still leaves its own list.
    bag->SwitchCatogary("gun");
    shell->SellItem(201);
    functions().Reply(Json{{"success", true}, {"message", "sold"}, {"sellPrice", 2}});
    Step();
    EXPECT_TRUE(profile->top.empty());

    // Refused: the error box, nothing leaves.
    shell->SellItem(601);
    functions().Reply(Json{{"success", false}, {"message", "not owned"}});
    Step();
    EXPECT_EQ(profile->gun, std::vector<int>{601});
    EXPECT_EQ(shell->errorMessageText->text(), "not owned");
}

// The grid: one tile per id in order of first appearance, a count above one,
// the rarity frame; ids without a tile template are left out.
TEST_F(ShopTest, TilesCountCopiesAndFrameTheirRarity) {
    profile->hat = {102, 102, 101, 102, 150};
    bag->SwitchCatogary("hat");
    Step();
    std::vector<int> ids;
    std::vector<std::string> counts;
    for (engine::Transform* tile : bag->contentParent->children()) {
        auto* label = tile->gameObject().GetComponentInChildren<engine::Label>(true);
        counts.push_back(label->gameObject().activeSelf() ? label->text() : "");
    }
    for (const auto& [id, tiles] : bag->spawnedItems) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{101, 102}));
    EXPECT_EQ(counts, (std::vector<std::string>{"3", ""})) << "102 first, as it first appears";
    EXPECT_EQ(bag->GetItemCount(102), 3);
    EXPECT_EQ(bag->GetItemCount(150), 0);
    const std::pair<int, engine::Color> frames[] = {
        {101, {0.5882353f, 0.2941177f, 0.f, 1.f}},  // common
        {102, {0.f, 0.6980392f, 1.f, 1.f}},         // rare
        {505, {0.5647059f, 0.f, 0.5254902f, 1.f}},  // epic
        {150, {0.5882353f, 0.2941177f, 0.f, 1.f}},  // not in the catalog
    };
    for (const auto& [id, colour] : frames) EXPECT_EQ(BagSwitcher::handleItemFrameColor(id), colour) << id;
    auto* frame = bag->spawnedItems[102].front()->GetComponent<engine::Image>();
    EXPECT_FLOAT_EQ(frame->color.z, 1.f);
    bag->SwitchCatogary("socks");
    EXPECT_TRUE(bag->spawnedItems.empty());
}

// The send dialog keeps the amount within 1..the tile's count while typed;
// a transfer takes the copies away when the server agrees.
TEST_F(ShopTest, SendDialogBoundsAndTheTransfer) {
    profile->wing = {501, 501, 501};
    bag->SwitchCatogary("wing");
    bag->ExplainText(501);
    bag->sendItems();
    SendItemDialog* dialog = SendItemDialog::Instance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->maxAmount, 3);
    const std::pair<const char*, const char*> typed[] = {
        {"0", "1"}, {"-3", "1"}, {"2", "2"}, {"9", "3"}, {"abc", ""}, {"99999999999", ""},
    };
    for (const auto& [text, shown] : typed) {
        dialog->amountInput->SetText(text);
        EXPECT_EQ(dialog->amountInput->text(), shown) << text;
    }
    dialog->playerNameInput->SetText("Pim");
    dialog->amountInput->SetText("2");
    ASSERT_TRUE(Press("Canvas/SendItemDialog/DialogPanel/ConfirmButton"));
    EXPECT_FALSE(dialog->dialogPanel->activeSelf());
    ASSERT_EQ(functions().calls.back().name, "sendItem");
    functions().Reply(Json{{"success", true}, {"message", "sent"}});
    Step();
    EXPECT_EQ(profile->wing, std::vector<int>{501});
    auto* label = bag->spawnedItems[501].front()->GetComponentInChildren<engine::Label>(true);
    EXPECT_FALSE(label->gameObject().activeSelf()) << "one copy left shows no number";

    // A count of 1 (or none) still allows one; an empty amount sends 0.
    bag->sendItems();
    EXPECT_EQ(dialog->maxAmount, 1);
    bag->currentItemId = 999;
    bag->sendItems();
    EXPECT_EQ(dialog->maxAmount, 1);
    dialog->playerNameInput->SetText("Pim");
    ASSERT_TRUE(Press("Canvas/SendItemDialog/DialogPanel/ConfirmButton"));
    EXPECT_EQ(LastPayload()["amount"], 0);
}

// The roster: owned characters choose, locked ones show their price and can
// be bought only with the coins for it; a purchase chooses the character.
TEST_F(ShopTest, RosterLabelsChoosesAndBuysAgainstTheCoins) {
    profile->CharacterAvailable = {"Tovik"};
    profile->coin = 49'999;
    CharacterSelectHandle* roster = OpenRoster();
    ASSERT_NE(roster, nullptr);
    EXPECT_EQ(Caption("Feblo"), "50,000");
    EXPECT_FALSE(RosterButton("Feblo")->interactable);
    EXPECT_EQ(Caption("Dovrin"), "1,000,000");
    profile->coin = 50'000;
    roster->UpdateCharactersButton();
    ASSERT_TRUE(RosterButton("Feblo")->interactable);
    ASSERT_TRUE(Press("Canvas/CharacterSelect/Feblo"));
    EXPECT_FALSE(RosterButton("Feblo")->interactable) << "locked while the purchase is open";
    EXPECT_EQ(LastPayload()["characterName"], "Feblo");
    functions().Reply(Json{{"success", true}, {"message", "bought"}, {"remainingCoin", 0}});
    Step();
    EXPECT_EQ(profile->coin, 0);
    EXPECT_EQ(roster->currentCharacter, "Feblo");
    EXPECT_EQ(engine::Prefs::GetString("CurrentCharacter"), "Feblo");
    EXPECT_EQ(PlayerInfo::Instance()->currentCharacter, "Feblo");
    EXPECT_EQ(RefHolder::Instance()->playerModel->name(), "Feblo(Clone)");
    EXPECT_EQ(roster->heart->text(), "6");
    EXPECT_EQ(roster->jump->text(), "7");

    // A refused purchase gives the button back.
    profile->coin = 200'000;
    roster->UpdateCharactersButton();
    ASSERT_TRUE(Press("Canvas/CharacterSelect/Zinnet"));
    functions().Reply(Json{{"success", false}, {"message", "no"}});
    Step();
    EXPECT_TRUE(RosterButton("Zinnet")->interactable);
    EXPECT_EQ(roster->currentCharacter, "Feblo");
}

// Previewing another runner and closing brings back the chosen one, dressed
// one frame later; a saved runner the profile does not unlock starts as the hero.
TEST_F(ShopTest, ClosingTheRosterBringsBackTheChosenRunnerWithItsOutfit) {
    profile->CharacterAvailable = {"Tovik"};
    profile->hat = {101};
    engine::Prefs::SetString("CurrentCharacter", "Okkado");
    engine::Prefs::SetInt("Equipped_Hat", 101);
    CharacterSelectHandle* roster = OpenRoster();
    ASSERT_NE(roster, nullptr);
    EXPECT_EQ(roster->currentCharacter, "Tovik");
    EXPECT_EQ(roster->imageFromCamera->anchoredPosition, engine::Vec2(340.3f, 63.2f));
    EXPECT_EQ(Caption("Tovik"), engine::Localization::GetString("Menu.Labels", "character.Active"));
    roster->showCharacter("Okkado");
    EXPECT_EQ(roster->imageFromCamera->anchoredPosition, engine::Vec2(357.4f, 41.7f));
    Step();
    EXPECT_EQ(RefHolder::Instance()->playerModel->name(), "Okkado(Clone)");
    shell->ToggleCharacterSelcet();
    EXPECT_FALSE(bag->currentClothes.Has("Hat")) << "not before the replaced model is gone";
    Step();
    Step();
    EXPECT_EQ(RefHolder::Instance()->playerModel->name(), "Tovik(Clone)");
    ASSERT_TRUE(bag->currentClothes.Has("Hat"));
    engine::GameObject* hat = bag->currentClothes.Get("Hat");
    ASSERT_NE(hat, nullptr);
    EXPECT_TRUE(hat->transform().IsChildOf(RefHolder::Instance()->playerModel->transform()));
}

}  // namespace game::testing
