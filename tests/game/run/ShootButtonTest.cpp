/*
 * Presses the on-screen fire button through pointer events and checks, by counting spent bullets,
 * that it shares one firing routine with the J key. A last test covers how the joystick switches a
 * pause panel's raycast blocking. SetUp must run the ShootTest part first, since that loads the
 * scene and finds the movement component handed to the button.
 */
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEventData.h"
#include "game/run/PassiveShootButton.h"
#include "game/run/PauseFix.h"
#include "tests/game/run/ShootFixture.h"

namespace game::testing {

class ShootButtonTest : public ShootTest {
protected:
    void SetUp() override {
        ShootTest::SetUp();
        manager()->SetGameState(GameState::Playing);
        button = world.CreateGameObject("FireButton")->AddComponent<PassiveShootButton>();
        button->playerMovement = movement;
        Step();
    }
    // Measured against the maximum, so it is right only while the bullets start full and nothing
    // refills them.
    int Fired() const { return info->maxBullets - info->bullets; }

    engine::PointerEventData pointer;
    PassiveShootButton* button = nullptr;
};

TEST_F(ShootButtonTest, HoldingTheButtonFiresAtOnceThenEveryFifthOfASecondUntilReleased) {
    button->OnPointerDown(pointer);
    EXPECT_TRUE(movement->isShooting);
    EXPECT_EQ(Fired(), 1);
    // Looks at 0.18 s and 0.22 s, on either side of the second shot due at 0.2 s.
    StepSeconds(0.18);
    EXPECT_EQ(Fired(), 1);
    StepSeconds(0.04);
    EXPECT_EQ(Fired(), 2);
    button->OnPointerUp(pointer);
    EXPECT_FALSE(movement->isShooting);
    StepSeconds(1.0);
    EXPECT_EQ(Fired(), 2);
}

TEST_F(ShootButtonTest, ButtonWhileTheShootKeyIsHeldStartsNothingAndEitherReleaseStops) {
    auto& input = world.GetSystem<engine::InputSystem>();
    input.Press("<Keyboard>/j");
    Step();
    ASSERT_TRUE(movement->isShooting);
    button->OnPointerDown(pointer);
    StepSeconds(0.3);
    EXPECT_EQ(Fired(), 2) << "one routine: shots at 0 and 0.2 s";
    button->OnPointerUp(pointer);
    // The key is still down here, and half a second would have held at least two more shots.
    StepSeconds(0.5);
    EXPECT_EQ(Fired(), 2) << "releasing the button stops the key's shooting";
    input.Release("<Keyboard>/j");
    Step();

    button->OnPointerDown(pointer);
    input.Press("<Keyboard>/j");
    Step();
    input.Release("<Keyboard>/j");
    Step();
    // Taken after the release, so only later shots could change it.
    const int fired = Fired();
    StepSeconds(0.5);
    EXPECT_EQ(Fired(), fired) << "releasing the key stops the button's shooting";
    button->OnPointerUp(pointer);
}

TEST_F(ShootButtonTest, JoystickLetsTouchesThroughThePausePanelWhileHeld) {
    auto* group = world.CreateGameObject("PausePanel")->AddComponent<engine::CanvasGroup>();
    auto* fix = world.CreateGameObject("HUD")->AddComponent<PauseFix>();
    fix->pauseCanvasGroup = group;
    fix->OnJoystickStart();
    EXPECT_FALSE(group->blocksRaycasts);
    fix->OnJoystickEnd();
    EXPECT_TRUE(group->blocksRaycasts);
}

}  // namespace game::testing
