/*
 * Checks the runner's lives, the low-health flashes, the starting ammunition and the displays that
 * follow them. Flashes are counted by listening to the trace output for the red overlay, while the
 * rest is read from fields and interface objects. SetUp() only installs the listener; each test
 * calls Build() itself, so that saved values can be written before the scene is created.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "game/run/PlayerInfo.h"
#include "engine/core/Trace.h"
#include "engine/ui/Label.h"
#include "game/run/RefHolder.h"
#include "game/ui/UIManager.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {
namespace {

class PlayerInfoTest : public RunCoreTest {
protected:
    void SetUp() override {
        RunCoreTest::SetUp();
        // Each flash is one "ui" show record of the red overlay.
        sink = engine::Trace::AddSink([this](std::string_view kind, const engine::Json& fields) {
            if (kind == "ui" && fields.value("path", "") == "Canvas/RedScreen" && fields.contains("show")) ++flashes;
        });
    }
    void TearDown() override {
        // The listener holds a pointer to this fixture, so it must be removed before the fixture
        // goes away.
        engine::Trace::RemoveSink(sink);
        RunCoreTest::TearDown();
    }
    void Build() {
        BuildGame();
        info = PlayerInfo::Instance();
        ASSERT_NE(info, nullptr);
        Step();
    }
    int Flashes() const { return flashes; }
    PlayerInfo* info = nullptr;
    int flashes = 0;
    int sink = 0;
};

TEST_F(PlayerInfoTest, ReadsTheSavedCharacterAtCreation) {
    // Written before Build(), because the character is read when the component is created.
    engine::Prefs::SetString("CurrentCharacter", "Feblo");
    Build();
    EXPECT_EQ(info->currentCharacter, "Feblo");
}

TEST_F(PlayerInfoTest, LivesStayBetweenZeroAndTheMaximum) {
    Build();
    info->maxLife = 6;
    info->life = 2;
    // 2 - 5 stops at 0 and does not go negative; 0 + 10 then stops at the maximum of 6.
    info->LoseLife(5);
    EXPECT_EQ(info->life, 0);
    info->AddLife(10);
    EXPECT_EQ(info->life, 6);
}

TEST_F(PlayerInfoTest, LowHealthFlashesTheRedScreenOnceASecondUntilAHeart) {
    Build();
    info->maxLife = 6;
    info->life = 3;
    info->LoseLife(1);
    EXPECT_EQ(Flashes(), 0) << "two lives left is not low health";

    info->LoseLife(1);
    EXPECT_EQ(Flashes(), 1) << "the first flash comes at once";
    // Flashes come at 0, 1 and 2 s after the drop to one life. The checks at 0.9, 1.1 and 2.1 s
    // lie between them.
    StepSeconds(0.9);
    EXPECT_EQ(Flashes(), 1);
    StepSeconds(0.2);
    EXPECT_EQ(Flashes(), 2);
    StepSeconds(1.0);
    EXPECT_EQ(Flashes(), 3);

    info->AddLife(1);
    StepSeconds(3.0);
    EXPECT_EQ(Flashes(), 3) << "back at two lives the flashes stop";

    info->LoseLife(1);
    EXPECT_EQ(Flashes(), 4) << "losing that life again starts them again";
    info->LoseLife(1);
    // The drop to zero lives happens while the loop is already running. A second loop would have
    // pushed the count past 5.
    StepSeconds(1.05);
    EXPECT_EQ(Flashes(), 5) << "one loop only, also at zero lives";
}

TEST_F(PlayerInfoTest, AContinueFromZeroLivesEndsLowHealthAtTheSecondLife) {
    Build();
    info->maxLife = 6;
    info->life = 1;
    info->LoseLife(1);
    ASSERT_EQ(Flashes(), 1);
    info->AddLife(1);
    StepSeconds(1.05);
    EXPECT_EQ(Flashes(), 2) << "one life is still low health";
    info->AddLife(1);
    StepSeconds(3.0);
    EXPECT_EQ(Flashes(), 2);
}

TEST_F(PlayerInfoTest, TheRedScreenDoesNotAdvanceWhilePaused) {
    Build();
    info->life = 2;
    info->LoseLife(1);
    ASSERT_EQ(Flashes(), 1);
    engine::Time::SetTimeScale(0.f);
    // The steps go on, but with a time scale of 0 the one-second wait between flashes makes no
    // progress.
    StepSeconds(3.0);
    EXPECT_EQ(Flashes(), 1);
}

TEST_F(PlayerInfoTest, StartingAmmunitionAddsTheTntBonusToTheCurrentBullets) {
    Build();
    info->bullets = 110;
    info->maxBullets = 50;
    // 110 - 3 = 107 is also stored as the maximum, replacing the 50. The next call starts from 107
    // and gives 104, so each call shifts the amount again.
    info->loadBullet();
    // The profile's TNT level reads 0 until the profile is loaded: 3 fewer.
    EXPECT_EQ(info->bullets, 107);
    EXPECT_EQ(info->maxBullets, 107);
    info->loadBullet();
    EXPECT_EQ(info->bullets, 104) << "a second call applies the bonus again";
    EXPECT_EQ(UIManager::Instance()->BulletText->text(), "104/104") << "the HUD counter follows";
}

TEST_F(PlayerInfoTest, DisplaysFollowTheLives) {
    Build();
    auto* bar = world.CreateGameObject("HealthBar")->AddComponent<engine::Image>();
    // Puts the test's own image in place of the bar, so the fill can be read directly: three of
    // four lives give 0.75.
    info->healthBarFill = bar;
    info->maxLife = 4;
    info->life = 4;
    info->LoseLife(1);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.75f);
    auto* animator = RefHolder::Instance()->playerModel->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->GetInteger("Life"), 3);

    // The fill is life divided by maximum, so a maximum of 0 needs its own case.
    info->maxLife = 0;
    info->UpdateHealthUI();
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.f) << "no maximum gives an empty bar, not NaN";

    info->healthBarFill = nullptr;
    info->AddLife(1);  // without a bar nothing is updated, nothing fails
}

}  // namespace
}  // namespace game::testing
