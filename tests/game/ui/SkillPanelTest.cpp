// The skill-upgrade panel: price, level line and confirm rule by player
// level, the effect texts, the extra-stock mode's routine and requests, and
// the upgrade through the server's reply.
#include <gtest/gtest.h>

#include <string>

#include "engine/l10n/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/pickups/RainbowEffectUI.h"
#include "game/run/RefHolder.h"
#include "game/ui/SkillPanelManager.h"
#include "game/ui/UIManager.h"
#include "tests/game/online/OnlineFixture.h"

namespace game::testing {
namespace {

using Json = nlohmann::ordered_json;

class SkillPanelTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // The expectations further down are English texts such as "Price: 3,000 coins", so the
        // locale is fixed before the frames that follow.
        engine::Localization::SetSelectedLocale("en");
        Step(2);
        UIManager::Instance()->ToggleSkillPannel();  // the window open: its buttons can be pressed
        panel = SkillPanelManager::Instance();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(RefHolder::Instance()->skillPanelManager.get(), panel) << "the profile and replies reach it";
    }
    // Sets the three profile values that price, level line and confirm rule depend on. It writes
    // data and nothing else, so a test calls a panel method afterwards to see the effect.
    void Profile(int level, int coin, bool plus) {
        profile->level = level;
        profile->coin = coin;
        profile->canPlusAmount = plus;
    }
    static std::string Text(const engine::Ref<engine::Label>& label) { return label ? label->text() : "<none>"; }
    bool ConfirmOn() const { return panel->confirmButton->interactable; }

    SkillPanelManager* panel = nullptr;
};

TEST_F(SkillPanelTest, PriceLevelLineAndConfirmFollowThePlayerLevelAndCoins) {
    // One fixture of the price table's edges and the confirm rule.
    struct Case {
        int level;
        int coin;
        bool select;
        int price;
        const char* levelLine;
        const char* priceText;  // null: the label keeps its earlier text
        bool confirm;
    };
    // Confirm needs a chosen skill, enough coins and a level other than 100. Levels 1 and 8 both
    // cost 3,000 while level 9 costs 10,000, so 9,999 coins are one short. At level 100 the button
    // stays off although 5,000,000 coins exceed the price of 1,000,000. Levels 0 and 101 give a
    // price of 0, which 0 coins can pay.
    const Case cases[] = {
        {1, 2999, true, 3000, "LEVEL 1 --> LEVEL 2", "Price: 3,000 coins", false},
        {1, 3000, false, 3000, "LEVEL 1 --> LEVEL 2", "Price: 3,000 coins", false},  // no skill chosen
        {1, 3000, true, 3000, "LEVEL 1 --> LEVEL 2", "Price: 3,000 coins", true},
        {8, 3000, true, 3000, "LEVEL 8 --> LEVEL 9", "Price: 3,000 coins", true},
        {9, 9999, true, 10000, "LEVEL 9 --> LEVEL 10", "Price: 10,000 coins", false},  // the 9 is dearer
        {10, 7000, true, 7000, "LEVEL 10 --> LEVEL 11", "Price: 7,000 coins", true},
        {99, 1300000, true, 1300000, "LEVEL 99 --> LEVEL 100", "Price: 1,300,000 coins", true},
        {100, 5000000, true, 1000000, "MAX LEVEL 100", nullptr, false},
        {0, 0, true, 0, "LEVEL 0 --> LEVEL 1", "Price: 0 coins", true},
        {101, 0, true, 0, "LEVEL 101 --> LEVEL 102", "Price: 0 coins", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // The rows share one panel, so the previous choice has to go. Without this the second row
        // would still have "wings" chosen from the first, and its 3,000 coins would switch confirm
        // on.
        panel->selectedSkill.clear();
        // A marker text: the level 100 row expects it to survive, which shows that the price label
        // was not written at all. Otherwise the label would still hold the price of the level 99
        // row.
        panel->priceText->SetText("earlier");
        Profile(c.level, c.coin, false);
        if (c.select) panel->SelectSkill("wings");
        panel->LoadAvailableButton();
        panel->UpdateConfirmButtonState();
        EXPECT_EQ(panel->currentPrice, c.price);
        EXPECT_EQ(Text(panel->LevelText), c.levelLine);
        EXPECT_EQ(Text(panel->priceText), c.priceText ? c.priceText : "earlier");
        EXPECT_EQ(ConfirmOn(), c.confirm);
        EXPECT_EQ(Text(panel->increaseAmountWarn), "Choose a skill to upgrade");
        EXPECT_EQ(Text(panel->amountFix), "");
    }
}

TEST_F(SkillPanelTest, ChoosingASkillShowsItsEffectStockAndFixAndColoursOnlyItsButton) {
    struct Case {
        const char* skill;
        int level;
        int stock;
        const char* effect;
        const char* explainKey;
        // A pointer to member lets a row name its button without a panel at hand, and lets the
        // colour loop below recognise the chosen one by comparing fields.
        engine::Ref<engine::Button> SkillPanelManager::*button;
    };
    // The two wings rows fit 10 s plus 0.5 s per level: level 1 gives 10.5 and level 20 gives 20.
    // The heart rows fit 20 % plus 0.3 per level: level 3 gives 20.9 and level 31 gives 29.3. Such
    // decimal fractions are not exact in binary, so the text has to be rounded when it is
    // formatted.
    const Case cases[] = {
        {"tnt", 0, 3, "97 bullets", "skill.bullet.full", &SkillPanelManager::tntButton},
        {"heart", 3, 1, "20.9 %", "skill.heart.full", &SkillPanelManager::heartButton},
        {"star", 1, 0, "5.25 s", "skill.star.full", &SkillPanelManager::starButton},
        {"wings", 1, 2, "10.5 s", "skill.wings.full", &SkillPanelManager::wingsButton},
        {"heart", 31, 1, "29.3 %", "skill.heart.full", &SkillPanelManager::heartButton},  // 15 digits
        {"wings", 20, 2, "20 s", "skill.wings.full", &SkillPanelManager::wingsButton},    // no trailing zeros
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skill) + " " + std::to_string(c.level));
        // All four skills get the row's level and stock, so the loop needs no mapping from the
        // skill's key to its profile fields.
        profile->skill_tnt = profile->skill_heart = profile->skill_star = profile->skill_wings = c.level;
        profile->tntAmount = profile->heartAmount = profile->starAmount = profile->wingsAmount = c.stock;
        panel->SelectSkill(c.skill);
        EXPECT_EQ(panel->selectedSkill, c.skill);
        EXPECT_EQ(Text(panel->upgradeText), c.effect);
        EXPECT_EQ(Text(panel->upgradeAmountText), "In stock: " + std::to_string(c.stock));
        EXPECT_EQ(Text(panel->ExplainText), engine::Localization::GetString("Menu.Labels", c.explainKey));
        EXPECT_NE(Text(panel->upgradeFix), "");
        for (auto field : {&SkillPanelManager::wingsButton, &SkillPanelManager::starButton,
                           &SkillPanelManager::tntButton, &SkillPanelManager::heartButton}) {
            // The image stores its colour as a Vec4 and the panel its two colours as Color, so the
            // expected value is converted component by component.
            const engine::Vec4 got = ((*panel).*field)->GetComponent<engine::Image>()->color;
            const engine::Color want = field == c.button ? panel->selectedColor : panel->normalColor;
            EXPECT_EQ(got, engine::Vec4(want.r, want.g, want.b, want.a));
        }
    }
    // Another key leaves the last skill's texts and no button coloured.
    panel->SelectSkill("shoes");
    // The last row was wings at level 20, hence "20 s". Its button was also the last one coloured,
    // so finding it white below shows that an unknown key still resets the buttons.
    EXPECT_EQ(Text(panel->upgradeText), "20 s");
    EXPECT_EQ(panel->wingsButton->GetComponent<engine::Image>()->color, engine::Vec4(1.f));
}

// The extra-stock mode: free, highlighted, "(+1)", the confirm button off
// from 0.1 s to 2.1 s and then on whatever the state says; the request sends
// the skill as the amount choice.
TEST_F(SkillPanelTest, ExtraStockModeRunsItsConfirmRoutineAndSendsTheSkillAsTheAmountChoice) {
    // Level 100 without coins is a state in which the ordinary rule keeps confirm off, so a button
    // that comes on later must have been switched by the routine.
    Profile(100, 0, true);
    panel->SelectSkill("star");
    // The sound is compared with the count taken here, so plays from the set-up or from choosing
    // the skill do not matter.
    const int dings = SoundPlays("Ding");
    panel->LoadAvailableButton();
    EXPECT_EQ(SoundPlays("Ding"), dings + 1);
    EXPECT_EQ(Text(panel->LevelText), "LEVEL 100 SPECIAL");
    EXPECT_EQ(Text(panel->priceText), "FREE");
    EXPECT_EQ(Text(panel->amountFix), "(+1)");
    EXPECT_EQ(Text(panel->upgradeFix), "");
    EXPECT_NE(Text(panel->warnText), engine::Localization::GetString("Menu.Labels", "skillManager.noRedoWarn"));
    ASSERT_NE(panel->rainbow.get(), nullptr);
    EXPECT_TRUE(panel->rainbow->enabled());

    panel->UpdateConfirmButtonState();
    EXPECT_FALSE(ConfirmOn()) << "the state says off at level 100";
    // Forced on by hand, because the button is already off here and the routine's switch-off at
    // 0.1 s could not be seen otherwise.
    panel->confirmButton->interactable = true;
    // The steps put the checks at 0.05, 0.15, 2.05 and 2.15 s after the routine began, just before
    // and just after its two switches at 0.1 s and 2.1 s.
    StepSeconds(0.05);
    EXPECT_TRUE(ConfirmOn()) << "not off before 0.1 s";
    StepSeconds(0.1);
    EXPECT_FALSE(ConfirmOn());
    StepSeconds(1.9);
    EXPECT_FALSE(ConfirmOn()) << "not on before 2.1 s";
    StepSeconds(0.1);
    EXPECT_TRUE(ConfirmOn()) << "on after 2.1 s although the state says off";

    ASSERT_TRUE(panel->confirmButton->Press());
    EXPECT_FALSE(ConfirmOn()) << "off while the request is out";
    ASSERT_EQ(functions().unanswered(), 1u);
    EXPECT_EQ(functions().calls.back().name, "upgradeSkill");
    // The payload is compared as text, so the order of its keys counts too. The unused field is
    // sent as null rather than left out.
    EXPECT_EQ(functions().calls.back().payload->dump(), R"({"upgradeSkill":null,"amountChoice":"star"})");

    // Leaving the mode switches the highlight off and back to its resting colours.
    Profile(5, 0, false);
    // An arbitrary colour stands for a highlight stopped in mid-cycle; the return to white below
    // can then only come from switching the mode off.
    panel->rainbow->panelImage->color = engine::Vec4(0.2f, 0.3f, 0.4f, 1.f);
    panel->LoadAvailableButton();
    EXPECT_FALSE(panel->rainbow->enabled());
    EXPECT_EQ(panel->rainbow->panelImage->color, engine::Vec4(1.f));
    EXPECT_EQ(Text(panel->amountFix), "");
}

TEST_F(SkillPanelTest, AnUpgradeReplyRaisesTheLevelAndAFailureKeepsTheButtonOff) {
    Profile(1, 3500, false);
    profile->skill_wings = 0;
    panel->SelectSkill("wings");
    panel->LoadAvailableButton();
    ASSERT_TRUE(ConfirmOn());
    ASSERT_TRUE(panel->confirmButton->Press());
    ASSERT_EQ(functions().calls.back().payload->dump(), R"({"upgradeSkill":"wings","amountChoice":null})");
    // The reply fits the purchase: 3,500 coins less the price of 3,000 leave 500, and the player
    // goes from level 1 to 2. Level 2 costs 3,000 again, so the button has to end up off.
    functions().Reply(Json::parse(
        R"({"message":"ok","amountIncreased":false,"newSkillLevel":1,"newCoin":500,"playerLevel":2,"canPlusAmount":false})"));
    EXPECT_EQ(Text(panel->wingLevel), "1");
    EXPECT_EQ(Text(panel->upgradeText), "10.5 s") << "the reply refreshed the chosen skill's texts";
    EXPECT_EQ(Text(panel->LevelText), "LEVEL 2 --> LEVEL 3");
    EXPECT_EQ(panel->currentPrice, 3000);
    EXPECT_FALSE(ConfirmOn()) << "500 coins do not pay the next level";

    // Writing the profile does not touch the button, which the reply left off, so the rule is run
    // again by hand before the second press.
    profile->coin = 10000;
    panel->UpdateConfirmButtonState();
    ASSERT_TRUE(panel->confirmButton->Press());
    functions().Fail(std::nullopt);
    EXPECT_FALSE(ConfirmOn()) << "a failure leaves the button off until something re-evaluates it";
    EXPECT_EQ(Text(panel->wingLevel), "1");
    // Choosing the same skill again runs the confirm rule. The failed request took no coins, so
    // 10,000 still cover the 3,000.
    panel->SelectSkill("wings");
    EXPECT_TRUE(ConfirmOn());
}

}  // namespace
}  // namespace game::testing
