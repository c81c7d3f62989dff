/*
 * Checks sliding, key input, held shooting and the skill keys of the runner in the game scene.
 * Slide tests mostly call the component directly with only the ground test acting; the others
 * press keys and step so that the input system delivers them. Timed checks are placed just before
 * and just after the expected moment, so the order and length of the waits matter. Shots are
 * counted as the maximum minus the current bullets, which relies on starting with a full magazine.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game/profile/PlayerData.h"
#include "game/run/PlayerInfo.h"
#include "game/run/RefHolder.h"
#include "tests/game/run/MotionFixture.h"

namespace game::testing {
namespace {

class SlideTest : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        // Taken before any slide, so that the tests can compare with the scene's own capsule and
        // need no fixed numbers.
        fullHeight = capsule->height();
        fullCenter = capsule->center();
    }
    bool SlideCapsule() const {
        // Compared exactly, since the slide is expected to set these very values and not to
        // approach them.
        return capsule->height() == 0.1f && capsule->center() == engine::Vec3(0.f, 0.2f, 0.f);
    }
    bool FullCapsule() const { return capsule->height() == fullHeight && capsule->center() == fullCenter; }

    float fullHeight = 0.f;
    engine::Vec3 fullCenter{0.f};
};

TEST_F(SlideTest, SlideShrinksTheCapsuleForItsDurationOnlyOnce) {
    GroundTestOnly();
    PlaceOnFloor();
    movement->StartSlide();
    EXPECT_TRUE(movement->isSliding);
    EXPECT_TRUE(SlideCapsule());
    StepSeconds(0.5);
    movement->StartSlide();  // ignored: does not extend the slide
    // 0.5 + 0.24 = 0.74 s is still inside the slide and 0.76 s is past it. Had the second call
    // restarted the timer, the slide would last until 1.25 s.
    StepSeconds(0.24);
    EXPECT_TRUE(movement->isSliding) << "ended before 0.75 s";
    StepSeconds(0.02);
    EXPECT_FALSE(movement->isSliding);
    EXPECT_TRUE(FullCapsule());
}

TEST_F(SlideTest, NoSlideInTheAir) {
    GroundTestOnly();
    floor->SetActive(false);
    PlaceInAir();
    // Gives the ground test time to run with no floor present, so the refusal rests on its result.
    StepSeconds(0.05);
    movement->StartSlide();
    EXPECT_FALSE(movement->isSliding);
    EXPECT_TRUE(FullCapsule());
}

TEST_F(SlideTest, StopSlideRestoresTheCapsuleAndCancelsTheTimer) {
    GroundTestOnly();
    PlaceOnFloor();
    movement->StartSlide();
    StepSeconds(0.3);
    movement->stopSlide();
    EXPECT_FALSE(movement->isSliding);
    EXPECT_TRUE(FullCapsule());
    StepSeconds(0.2);
    movement->StartSlide();
    // The first slide's timer would run out at 0.75 s, and the second slide, begun at 0.5 s, lasts
    // until 1.25 s. At 1.0 s only a leftover timer could have ended it.
    StepSeconds(0.5);
    EXPECT_TRUE(movement->isSliding) << "the cancelled timer must not end the new slide";
}

TEST_F(SlideTest, KeySSlidesOnceThroughMoveAndSlide) {
    Play();
    PlaceOnFloor();
    // S triggers Slide and also the downward part of Move. Whichever starts the slide first, the
    // other finds it running and is ignored.
    input().Press("<Keyboard>/s");
    Step();
    EXPECT_TRUE(movement->isSliding);
    EXPECT_FLOAT_EQ(movement->moveInput().y, -1.f);
    EXPECT_TRUE(SlideCapsule());
    input().Release("<Keyboard>/s");
    Step();
    EXPECT_EQ(movement->moveInput(), engine::Vec2(0.f));
    // With the two steps before it this comes to about 0.74 s after the press, and the next wait
    // passes 0.75 s.
    StepSeconds(0.72);
    EXPECT_TRUE(movement->isSliding);
    StepSeconds(0.04);
    EXPECT_FALSE(movement->isSliding) << "one slide of 0.75 s from the press";
}

TEST_F(MotionTest, ReleasingAllDirectionsZeroesTheSteering) {
    Play();
    input().Press("<Keyboard>/w");
    input().Press("<Keyboard>/d");
    Step();
    EXPECT_GT(movement->moveInput().x, 0.f);
    EXPECT_GT(movement->moveInput().y, 0.f);
    input().Release("<Keyboard>/w");
    input().Release("<Keyboard>/d");
    Step();
    EXPECT_EQ(movement->moveInput(), engine::Vec2(0.f));
}

TEST_F(MotionTest, DisabledMovementTakesNoInputAndADirectionHeldAtReEnableSteersAtOnce) {
    Play();
    movement->SetEnabled(false);
    input().Press("<Keyboard>/space");
    input().Press("<Keyboard>/d");
    Step();
    EXPECT_EQ(movement->jumpCount(), 0);
    EXPECT_EQ(movement->moveInput(), engine::Vec2(0.f));
    movement->SetEnabled(true);
    Step(2);
    // D is not pressed again after enabling, so the 1 comes from the key that was held all along.
    EXPECT_FLOAT_EQ(movement->moveInput().x, 1.f);
}

TEST_F(MotionTest, PauseButtonTogglesPauseWhilePlaying) {
    Play();
    input().Press("<Gamepad>/start");
    Step();
    EXPECT_EQ(manager->CurrentState(), GameState::Paused);
    // The button has to be let go before it can count as a second press.
    input().Release("<Gamepad>/start");
    Step();
    input().Press("<Gamepad>/start");
    Step();
    EXPECT_EQ(manager->CurrentState(), GameState::Playing);
}

TEST_F(MotionTest, HeldShootFiresAtOnceThenEveryFifthOfASecond) {
    Play();
    input().Press("<Keyboard>/j");
    Step();
    EXPECT_TRUE(movement->isShooting);
    EXPECT_EQ((PlayerInfo::Instance()->maxBullets - PlayerInfo::Instance()->bullets), 1) << "the first shot is at once";
    // Shots fall at 0, 0.2 and 0.4 s. The checks come at about 0.19, 0.23 and 0.43 s, and the
    // release at 0.53 s lies before the shot due at 0.6 s.
    StepSeconds(0.18);
    EXPECT_EQ((PlayerInfo::Instance()->maxBullets - PlayerInfo::Instance()->bullets), 1);
    StepSeconds(0.04);
    EXPECT_EQ((PlayerInfo::Instance()->maxBullets - PlayerInfo::Instance()->bullets), 2);
    StepSeconds(0.2);
    EXPECT_EQ((PlayerInfo::Instance()->maxBullets - PlayerInfo::Instance()->bullets), 3);
    StepSeconds(0.1);
    input().Release("<Keyboard>/j");
    Step();
    EXPECT_FALSE(movement->isShooting);
    StepSeconds(1.0);
    EXPECT_EQ((PlayerInfo::Instance()->maxBullets - PlayerInfo::Instance()->bullets), 3) << "released between two shots: no further shot";
}

TEST_F(MotionTest, ShootPressWhileShootingStartsNoSecondRoutine) {
    Play();
    movement->BeginHoldShoot();
    movement->BeginHoldShoot();
    StepSeconds(0.3);
    // One routine fires at 0 and 0.2 s. Two running side by side would have used four bullets.
    EXPECT_EQ((PlayerInfo::Instance()->maxBullets - PlayerInfo::Instance()->bullets), 2);
    movement->EndHoldShoot();
}

// Each skill key runs its skill: the consumables spend one of their stock,
// the passive run doubles the speed, the shield raises the shield.
TEST_F(MotionTest, SkillKeysReachTheirSkillOperations) {
    PlayerData* profile = PlayerData::Instance();
    ASSERT_NE(profile, nullptr);
    struct Case {
        const char* key;
        // Called once before and once after the key press, so it has to read the live state each
        // time; the lambdas capture by reference for that reason.
        std::function<bool()> ran;
    };
    const Case cases[] = {
        {"<Keyboard>/k", [&] { return movement->isShield; }},
        {"<Keyboard>/l", [&] { return RefHolder::Instance()->doubleSpeedRoutine().running(); }},
        {"<Keyboard>/1", [&] { return profile->wingsAmount == 2; }},
        {"<Keyboard>/2", [&] { return profile->starAmount == 2; }},
        {"<Keyboard>/3", [&] { return profile->tntAmount == 2; }},
        {"<Keyboard>/4", [&] { return profile->heartAmount == 2; }},
    };
    // With three of each in stock, a value of 2 means that exactly one was spent.
    profile->wingsAmount = profile->starAmount = profile->tntAmount = profile->heartAmount = 3;
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Makes sure that the effect is not there yet, so it can be credited to this key and not
        // to an earlier one.
        EXPECT_FALSE(c.ran());
        input().Press(c.key);
        Step();
        input().Release(c.key);
        Step();
        EXPECT_TRUE(c.ran());
    }
}

}  // namespace
}  // namespace game::testing
