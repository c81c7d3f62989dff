/*
 * Checks what the in-game HUD shows for given values and how long its temporary parts stay up:
 * damage numbers, banners, the red flash, the reward popup and the fade. The tests call the
 * interface manager directly, advance game time with StepSeconds and read the resulting labels,
 * images and active flags. Timed parts are sampled about 0.05 s before and after the expected
 * moment. Random offsets are scripted and sounds are read from the recorded trace, so the results
 * repeat exactly.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "tests/game/ui/UiFixture.h"

namespace game::testing {
namespace {

using engine::LogLevel;

class UiHudTest : public UiTest {};

TEST_F(UiHudTest, AmmunitionAndBossBarShowTheirValuesAndAZeroTotalGivesAnEmptyBar) {
    UIManager& m = Shell();
    m.updateBullets(12, 20);
    EXPECT_EQ(m.BulletText->text(), "12/20");

    m.OpenBossHealthBar("Bat King");
    EXPECT_TRUE(m.BossHealthBarRoot->activeSelf());
    EXPECT_EQ(m.BossNameText->text(), "Bat King");
    // The fill is health divided by the maximum: 50 of 100 gives 0.5. A maximum of 0 gives an
    // empty bar instead of a division by zero, even with 10 health left, and negative health stops
    // at 0.
    const struct {
        float health, max, fill;
    } cases[] = {{50.f, 100.f, 0.5f}, {100.f, 100.f, 1.f}, {0.f, 0.f, 0.f}, {10.f, 0.f, 0.f}, {-5.f, 100.f, 0.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.health);
        m.BossHeathBarUpdate(c.health, c.max);
        EXPECT_FLOAT_EQ(m.BossHealthBar->fillAmount(), c.fill);
    }
    m.CloseBossHealthBar();
    EXPECT_FALSE(m.BossHealthBarRoot->activeSelf());
}

TEST_F(UiHudTest, DamageNumbersFloatOverTheHitForOneAndAHalfSecondsCriticalsBoldAndYellow) {
    UIManager& m = Shell();
    const struct {
        bool critical;
        const char* text;
        float sizeScale;
    } cases[] = {{false, "37", 1.f}, {true, "<b>37</b>", 1.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The sound count below looks at the whole trace, so records from before this row must go.
        Clear();
        engine::Random::Script({0.5, 0.0, 1.0});  // x 0, y 1, z 0.5
        m.ShowBossDamage(engine::Vec3(1.f, 2.f, 100.f), 37, c.critical);
        ASSERT_EQ(m.damageTextCanvas->childCount(), 1);
        engine::GameObject& number = m.damageTextCanvas->GetChild(0)->gameObject();
        // The hit at (1, 2, 100) plus the scripted offset (0, 1, 0.5) gives (1, 3, 100.5).
        const engine::Vec3 at = number.transform().position();
        EXPECT_NEAR(at.x, 1.f, 1e-4f);
        EXPECT_NEAR(at.y, 3.f, 1e-4f);
        EXPECT_NEAR(at.z, 100.5f, 1e-4f);
        auto* label = number.GetComponent<engine::Label>();
        EXPECT_EQ(label->text(), c.text);
        // The template's font size is 1, so an ordinary number stays at 1 and a critical one grows
        // to 1.5.
        EXPECT_FLOAT_EQ(label->fontSize, 1.f * c.sizeScale);
        if (c.critical) {
            EXPECT_NEAR(label->color.g, 235.f / 255.f, 1e-5f);
            EXPECT_NEAR(label->color.b, 4.f / 255.f, 1e-5f);
        } else {
            EXPECT_FLOAT_EQ(label->color.b, 1.f) << "the template's colour";
        }
        EXPECT_EQ(Count("sfx", "clip", "CriticalFx"), c.critical ? 1 : 0);
        StepSeconds(1.45);
        EXPECT_EQ(m.damageTextCanvas->childCount(), 1);
        // Now 1.55 s have passed and the number must be gone. The next row relies on this, since
        // it expects exactly one child again.
        StepSeconds(0.1);
        EXPECT_EQ(m.damageTextCanvas->childCount(), 0);
    }
    // Without a template the call must log a warning and return instead of trying to create a
    // number.
    m.damageTextPrefab = nullptr;
    m.ShowBossDamage(engine::Vec3(0.f), 5, false);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no damage-number template"));
}

TEST_F(UiHudTest, TheCheckpointLineRoundsTheTotalDownToAHundred) {
    // The fraction is cut towards zero, not towards the lower hundred: 12345.6 is 123.456 hundreds
    // and gives 12300, while -150 gives -100 and not -200.
    const struct {
        float total;
        const char* text;
    } cases[] = {{12345.6f, "CHECKPOINT\n12300"}, {99.9f, "CHECKPOINT\n0"}, {250.f, "CHECKPOINT\n200"},
                 {0.f, "CHECKPOINT\n0"},          {-150.f, "CHECKPOINT\n-100"}};
    for (const auto& c : cases) EXPECT_EQ(UIManager::CheckpointText(c.total), c.text) << c.total;
}

TEST_F(UiHudTest, BannersAndTheRedFlashAreHiddenByTheEarliestPendingTimer) {
    UIManager& m = Shell();
    m.toggleCheckPoint();
    EXPECT_TRUE(m.checkPointPannel->activeSelf());
    StepSeconds(1.5);
    // The rival's banner uses the same panel 1.5 s into the checkpoint's 2 s. The checks follow at
    // 1.95 s and 2.05 s, so the banner is visible for just about half a second.
    m.borrowCheckPoint("Passed Nok");
    EXPECT_EQ(m.checkPointText->text(), "Passed Nok");
    StepSeconds(0.45);
    EXPECT_TRUE(m.checkPointPannel->activeSelf());
    StepSeconds(0.1);
    EXPECT_FALSE(m.checkPointPannel->activeSelf()) << "the checkpoint's 2 s end the rival's banner too";

    m.StartRedScreen();
    StepSeconds(2.0);
    // A second flash at 2 s does not extend the first: the checks at 2.95 s and 3.05 s find the
    // screen still red and then cleared.
    m.StartRedScreen();
    StepSeconds(0.95);
    EXPECT_TRUE(m.redScreen->activeSelf());
    StepSeconds(0.1);
    EXPECT_FALSE(m.redScreen->activeSelf()) << "3 s after the first flash";
}

TEST_F(UiHudTest, TheRewardPopupShowsCoinsOrDiamondsWithTheirIcon) {
    UIManager& m = Shell();
    // A credit other than 0 selects the diamond line and icon; with 0 the coin line is used, even
    // for 0 coins. The singular is kept for exactly 1, so -1 reads "-1 Diamonds".
    const struct {
        int coin, credit;
        const char* line;
        bool creditIcon;
    } cases[] = {
        {100000, 0, "+100000 Coins", false}, {0, 0, "+0 Coins", false},  {0, 1, "1 Diamond", true},
        {0, -1, "-1 Diamonds", true},        {0, 25, "25 Diamonds", true}, {0, -40, "-40 Diamonds", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        m.ShowRewardBoss(c.coin, 0, c.credit);
        EXPECT_TRUE(m.rewardPanel->activeSelf());
        EXPECT_EQ(m.coinText->text(), c.line);
        EXPECT_EQ(m.UICredit->activeSelf(), c.creditIcon);
        EXPECT_EQ(m.UIGold->activeSelf(), !c.creditIcon);
        EXPECT_TRUE(m.background->activeSelf());
        EXPECT_FALSE(m.itemRewardPanel->activeSelf());
        EXPECT_EQ(m.rewardPanel->GetComponent<engine::Animator>()->currentState(0), "RewardUI");
    }
}

TEST_F(UiHudTest, ASecondPopupKeepsThePanelUpForThreeSecondsFromItself) {
    UIManager& m = Shell();
    m.ShowRewardBoss(10, 0, 0);
    StepSeconds(2.0);
    // The first popup would close at 3 s. The second, shown at 2 s, moves that to 5 s, so the
    // panel is still up at 4 s and gone at 5.05 s.
    m.ShowRewardBoss(20, 0, 0);
    StepSeconds(2.0);
    EXPECT_TRUE(m.rewardPanel->activeSelf()) << "the first close was stopped";
    StepSeconds(1.05);
    EXPECT_FALSE(m.rewardPanel->activeSelf());
}

TEST_F(UiHudTest, AnItemRewardTakesTheTilesPictureSkippingFramesAndBackgrounds) {
    engine::Resources::Register<const engine::Prefab>("ItemUIPrefab/305", engine::MakePrefab("Tile305", [](engine::GameObject& root) {
        root.AddComponent<engine::Image>()->spriteName = "FrameSprite";
        root.SetName("ItemFrame");
        for (const auto& [name, sprite, active] : {std::tuple{"Border", "border", true},
                                                   std::tuple{"Hidden", "hidden", false},
                                                   std::tuple{"ItemBG", "bg", true},
                                                   std::tuple{"Icon", "Pants305", true}}) {
            engine::GameObject* child = engine::CreateGameObject(name, &root.transform());
            child->AddComponent<engine::Image>()->spriteName = sprite;
            child->SetActive(active);
        }
    }));
    UIManager& m = Shell();
    m.ShowRewardBoss(0, 305, -40);
    EXPECT_TRUE(m.itemRewardPanel->activeSelf());
    EXPECT_TRUE(m.backgroundWithItem->activeSelf());
    EXPECT_FALSE(m.background->activeSelf());
    EXPECT_EQ(m.imageRoot->spriteName, "Pants305");
    EXPECT_TRUE(m.imageRoot->preserveAspect);
    EXPECT_EQ(m.coinText->text(), "-40 Diamonds");
    // One frame lets the removal of the temporary tile take effect before the images are counted.
    Step();
    int tiles = 0;
    // Inactive objects are searched as well, so a tile that was merely hidden would still be
    // counted. The one match left is the popup's own image.
    for (auto* image : engine::FindObjectsOfType<engine::Image>(true)) tiles += image->spriteName == "Pants305";
    EXPECT_EQ(tiles, 1) << "the temporary tile is gone, its picture copied";

    // Longer than the popup's 3 s, so the next call starts with the panel closed and no close
    // pending.
    StepSeconds(3.5);
    ASSERT_FALSE(m.rewardPanel->activeSelf());
    log.Clear();
    // No tile is registered under 999. The error has to name the id, and because the call stops
    // there, the panel it opened is still up after 3.5 s.
    m.ShowRewardBoss(0, 999, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "999"));
    StepSeconds(3.5);
    EXPECT_TRUE(m.rewardPanel->activeSelf()) << "a popup stopped by a missing tile keeps no close of its own";
    engine::Resources::Unregister("ItemUIPrefab/305");
}

TEST_F(UiHudTest, TheFadeLiftsTheBlackCoverAfterItsDuration) {
    UIManager& m = Shell();
    ASSERT_TRUE(m.blackScreen->activeSelf());
    // The checks right below run without a frame in between, so the routine must do its first part
    // as soon as it is started.
    engine::StartRoutine(m, m.fadeInAndOut(1.f));
    EXPECT_TRUE(m.fadeOut->activeSelf());
    EXPECT_FALSE(m.fadeIn->activeSelf());
    StepSeconds(0.95);
    EXPECT_TRUE(m.blackScreen->activeSelf());
    StepSeconds(0.1);
    EXPECT_FALSE(m.blackScreen->activeSelf());
    EXPECT_FALSE(m.fadeOut->activeSelf());
    EXPECT_TRUE(m.fadeIn->activeSelf());
}

}  // namespace
}  // namespace game::testing
