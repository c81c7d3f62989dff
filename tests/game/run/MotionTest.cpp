/*
 * Checks the runner's movement in the game scene, with a floor added whose top is at y = 0. Tests
 * set fields of the movement component directly, step the world at 1/120 s and compare the result
 * with values worked out by hand. Play() turns on the full motion, while GroundTestOnly() leaves
 * just the ground test acting, so a vertical speed set by a test stays as it was. Several tests
 * set the acceleration to 0, because the forward speed otherwise grows during a run and feeds into
 * gravity and steering.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "game/run/PlayerInfo.h"
#include "tests/game/run/MotionFixture.h"

namespace game::testing {
namespace {

TEST_F(MotionTest, GravityGrowsWithForwardSpeedAndStopsWhileFlying) {
    struct Case {
        float speed;
        bool wing;
        float factor;  // of the base gravity
    };
    // The factor is 1 + speed x 0.05: a speed of 18 gives 1.9, so one step changes the vertical
    // speed by -32 x 1.9 / 120 = -0.507. Flying sets it to 0 whatever the speed.
    const Case cases[] = {{0.f, false, 1.f}, {18.f, false, 1.9f}, {50.f, false, 3.5f}, {18.f, true, 0.f}};
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // High above the floor no landing can reset the vertical speed during the measured step.
        PlaceInAir();
        movement->forwardSpeed = c.speed;
        movement->useWing = c.wing;
        movement->verticalVelocity = 0.f;
        Step();
        // Read after the step so that it is the time that step used. The forward speed also grows
        // within it, but this shifts the result by only about 0.00001, well inside the tolerance.
        const float dt = engine::Time::deltaTime();
        EXPECT_NEAR(movement->verticalVelocity, -32.f * c.factor * dt, 1e-4f);
    }
}

TEST_F(MotionTest, SpeedGrowsOnlyUpToFifty) {
    struct Case {
        float speed;
        float after;  // one second later
    };
    // 49.95 grows to just past 50 and stops there.
    const Case cases[] = {{18.f, 18.1f}, {49.95f, 50.f}, {50.01f, 50.01f}, {60.f, 60.f}};
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        movement->forwardSpeed = c.speed;
        // Differs from the forward speed on purpose: the check below then shows that it receives
        // the same increase and is not simply a copy.
        movement->RealForwardSpeed = 30.f;
        StepSeconds(1.0);
        // Growth is 0.1 per second, or 0.00083 per step. From 49.95 the speed may pass 50 by at
        // most one such step, which the tolerance of 0.002 covers.
        EXPECT_NEAR(movement->forwardSpeed, c.after, 2e-3f);
        EXPECT_NEAR(movement->RealForwardSpeed, 30.f + (c.after - c.speed), 2e-3f);
    }
}

TEST_F(MotionTest, NothingMovesOutsideARun) {
    GroundTestOnly();
    const engine::Vec3 before = root->transform().position();
    movement->SetMoveInput(engine::Vec2(1.f, 0.f));
    StepSeconds(0.5);
    EXPECT_EQ(root->transform().position(), before);
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 3.f);
}

TEST_F(MotionTest, ForwardAndSidewaysMotionStayWithinTheLimits) {
    Play();
    PlaceOnFloor();
    movement->forwardSpeed = 20.f;
    movement->acceleration = 0.f;
    movement->SetMoveInput(engine::Vec2(1.f, 0.f));
    // PlaceOnFloor() keeps z and steps the running game, so the runner has already moved forward
    // and only the difference can be checked.
    const float z0 = root->transform().position().z;
    Step();
    const float dt = engine::Time::deltaTime();
    EXPECT_NEAR(X(), 20.f * 0.35f * dt, 1e-4f) << "steering speed is forward speed x 0.35";
    EXPECT_NEAR(root->transform().position().z - z0, 20.f * dt, 1e-4f);
    // Steering runs at 20 x 0.35 = 7 units per second. Two seconds would give 14, so x stops at
    // the limit of 5; crossing from 5 to -5 then takes about 1.43 s of the three.
    StepSeconds(2.0);
    EXPECT_FLOAT_EQ(X(), 5.f);
    movement->SetMoveInput(engine::Vec2(-1.f, 0.f));
    StepSeconds(3.0);
    EXPECT_FLOAT_EQ(X(), -5.f);
}

TEST_F(MotionTest, ModelTurnsTowardsTheSteeringAtItsRates) {
    struct Case {
        float input;
        float expectedAfterOneFrame;  // from a full right turn of 42 degrees, at speed 20, dt 1/120
    };
    // Accelerating rate 50, centring rate 10: 20 x 50 / 120 = 8.33 and 20 x 10 / 120 = 1.67 degrees.
    const Case cases[] = {{0.f, 42.f - 20.f * 10.f / 120.f}, {0.01f, 42.f - 20.f * 50.f / 120.f}};
    Play();
    movement->forwardSpeed = 20.f;
    movement->acceleration = 0.f;
    movement->turnDecelMultiplier = 10.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        movement->SetMoveInput(engine::Vec2(1.f, 0.f));
        // Even from a full left turn, 84 degrees at 20 x 50 = 1000 degrees per second take less
        // than 0.1 s, so both cases begin at exactly 42.
        StepSeconds(1.0);
        ASSERT_FLOAT_EQ(movement->currentTurnAngle(), 42.f);
        movement->SetMoveInput(engine::Vec2(c.input, 0.f));
        Step();
        EXPECT_NEAR(movement->currentTurnAngle(), c.expectedAfterOneFrame, 1e-3f);
    }
    ASSERT_TRUE(movement->modelObject);
    movement->SetMoveInput(engine::Vec2(-1.f, 0.f));
    StepSeconds(2.0);
    const engine::Vec3 yaw = movement->modelObject->transform().localEulerAngles();
    // The remainder folds the yaw into -180 to 180, so an angle read as 318 compares as -42.
    EXPECT_NEAR(std::remainder(yaw.y, 360.f), -42.f, 0.5f);
}

TEST_F(MotionTest, JumpReachesItsHeightAndEndsOnLanding) {
    Play();
    movement->forwardSpeed = 0.f;  // base gravity only
    movement->acceleration = 0.f;
    // TryJump() also works in mid-air. Starting at 10 leaves a long fall, so the landing is
    // clearly separate from the apex.
    PlaceInAir(10.f);
    movement->TryJump();
    EXPECT_TRUE(movement->isJumping);
    // With a gravity of 32, a speed v rises v x v / 64. The square root of 64 x 3.3 is about
    // 14.53, which gives back the jump height of 3.3.
    EXPECT_FLOAT_EQ(movement->verticalVelocity, std::sqrt(64.f * 3.3f));
    float apex = Y();
    bool landed = false;
    // Rising takes about 0.45 s and falling 13.3 units about 0.91 s, so the limit of 480 steps, or
    // 4 s, is reached only if the landing never comes.
    for (int i = 0; i < 480 && !landed; ++i) {
        Step();
        apex = std::max(apex, Y());
        landed = !movement->isJumping;
    }
    EXPECT_NEAR(apex - 10.f, 3.3f, 0.1f);
    EXPECT_TRUE(landed);
    EXPECT_TRUE(movement->isGrounded);
    EXPECT_EQ(movement->jumpCount(), 0);
    EXPECT_FLOAT_EQ(movement->verticalVelocity, 0.f);
}

TEST_F(MotionTest, SpaceJumpsTwiceBeforeLandingNeverThrice) {
    Play();
    PlaceOnFloor();
    const float v0 = std::sqrt(64.f * movement->jumpHeight);
    // The key is released and stepped again so that the next call counts as a new press and not as
    // a held key.
    auto press = [&] {
        input().Press("<Keyboard>/space");
        Step();
        input().Release("<Keyboard>/space");
        Step();
    };
    press();
    EXPECT_EQ(movement->jumpCount(), 1);
    StepSeconds(0.2);
    ASSERT_LT(movement->verticalVelocity, v0);
    press();
    EXPECT_EQ(movement->jumpCount(), 2);
    // Gravity acts during the steps inside press(), so the value is already somewhat below v0 when
    // it is read.
    EXPECT_NEAR(movement->verticalVelocity, v0, 2.f) << "the second jump replaces the vertical speed";
    StepSeconds(0.1);
    const float before = movement->verticalVelocity;
    press();
    EXPECT_EQ(movement->jumpCount(), 2);
    // A third jump would have set the speed back to about v0. A lower value than before means that
    // only gravity acted.
    EXPECT_LT(movement->verticalVelocity, before) << "a third press does nothing";
    // Long enough to land, which sets the count back to 0 and allows jumping again.
    StepSeconds(3.0);
    EXPECT_EQ(movement->jumpCount(), 0);
    press();
    EXPECT_EQ(movement->jumpCount(), 1);
}

// The game scene's jump sounds: a plain jump plays a jump line of the current
// character, a super jump the pick-up sound and no line.
TEST_F(MotionTest, JumpPlaysTheCharactersLineOrThePickUpSound) {
    struct Case {
        const char* character;
        bool superJump;
        const char* clipPrefix;
    };
    const Case cases[] = {{"Tovik", false, "tovik_jump"}, {"Feblo", false, "feblo_jump"}, {"Tovik", true, "pickUpItem"}};
    Play();
    auto* info = root->GetComponent<PlayerInfo>();
    ASSERT_NE(info, nullptr);
    auto& audio = world.GetSystem<engine::AudioSystem>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipPrefix);
        info->currentCharacter = c.character;
        movement->isSuperJump = c.superJump;
        PlaceOnFloor();
        // Cleared after the runner is placed, so only sounds started by TryJump() are counted.
        audio.ClearEvents();
        movement->TryJump();
        std::vector<std::string> played;
        for (const auto& e : audio.events())
            if (e.clip) played.push_back(e.clip->name);
        ASSERT_EQ(played.size(), 1u);
        // Finding the prefix at position 0 means that the name starts with it, so any of the
        // character's jump clips passes.
        EXPECT_EQ(played[0].rfind(c.clipPrefix, 0), 0u) << played[0];
        StepSeconds(2.0);
    }
}

TEST_F(MotionTest, NoJumpWhileFlying) {
    Play();
    movement->useWing = true;
    movement->TryJump();
    EXPECT_FALSE(movement->isJumping);
    EXPECT_EQ(movement->jumpCount(), 0);
}

// A landing is an airborne-to-ground test with a falling or resting vertical speed.
TEST_F(MotionTest, LandingNeedsAFreshContactWhileNotRising) {
    struct Case {
        bool wasGrounded;
        float verticalVelocity;
        bool resets;
    };
    // Only the two middle cases reset the jump: the runner was airborne and is not rising. The
    // first still rises, and the last was already grounded, so it makes no new contact.
    const Case cases[] = {{false, 5.f, false}, {false, 0.f, true}, {false, -3.f, true}, {true, -3.f, false}};
    // Outside Playing neither gravity nor the jump moves the runner. It stays in touch with the
    // floor, and the vertical speed of each case holds until the ground test reads it.
    GroundTestOnly();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verticalVelocity);
        PlaceOnFloor();
        movement->TryJump();
        ASSERT_EQ(movement->jumpCount(), 1);
        movement->isGrounded = c.wasGrounded;
        movement->verticalVelocity = c.verticalVelocity;
        StepSeconds(0.03);
        EXPECT_TRUE(movement->isGrounded);
        EXPECT_EQ(movement->jumpCount() == 0, c.resets);
        EXPECT_EQ(movement->isJumping, !c.resets);
        // Clear what the case left for the next one.
        movement->isGrounded = false;
        // Airborne with a speed of 0 is itself a landing case, so the next steps reset the jump
        // left over from cases that did not.
        movement->verticalVelocity = 0.f;
        StepSeconds(0.03);
    }
}

TEST_F(MotionTest, SinkingBelowZeroIsHeldAtZeroWhileTheFallSpeedGrows) {
    Play();
    // Without a floor no landing occurs. The height is held at 0 on its own, and the vertical
    // speed is not reset, so it goes on falling below v.
    floor->SetActive(false);
    PlaceInAir(0.01f);
    StepSeconds(0.1);
    EXPECT_FLOAT_EQ(Y(), 0.f);
    const float v = movement->verticalVelocity;
    StepSeconds(0.1);
    EXPECT_FLOAT_EQ(Y(), 0.f);
    EXPECT_LT(movement->verticalVelocity, v);
}

TEST_F(MotionTest, RespawnPutsTheRunnerAboveTheVolumeOnlyWhilePlaying) {
    auto* volume = world.CreateGameObject("SafetyVolume");
    volume->transform().SetPosition(engine::Vec3(0.f, 5.f, 0.f));
    auto* box = volume->AddComponent<engine::BoxCollider>();
    box->SetSize(engine::Vec3(10.f, 2.f, 10.f));
    box->SetIsTrigger(true);
    root->transform().SetPosition(engine::Vec3(1.f, 0.f, 7.f));
    movement->RespawnPlayer(box);
    EXPECT_FLOAT_EQ(Y(), 0.f) << "outside Playing nothing happens";

    Play();
    movement->verticalVelocity = -20.f;
    movement->isJumping = true;
    movement->RespawnPlayer(box);
    // The volume's centre at 5, half its height of 2 and a gap of 0.5 add up to 6.5. x is kept
    // from the runner, not taken from the volume.
    EXPECT_FLOAT_EQ(Y(), 6.5f);
    EXPECT_FLOAT_EQ(X(), 1.f);
    EXPECT_FLOAT_EQ(movement->verticalVelocity, 0.f);
    EXPECT_FALSE(movement->isJumping);

    engine::LogCapture log;
    // A null target and an object without a box each log one warning and leave the runner where it
    // is.
    movement->RespawnPlayer(nullptr);
    movement->RespawnPlayer(&world.CreateGameObject("Bare")->transform());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
    EXPECT_FLOAT_EQ(Y(), 6.5f);
}

TEST_F(MotionTest, RespawnOperationFindsTheVolumeByName) {
    Play();
    auto* volume = world.CreateGameObject("SafetyVolume");
    volume->transform().SetPosition(engine::Vec3(0.f, 3.f, 0.f));
    volume->AddComponent<engine::BoxCollider>()->SetSize(engine::Vec3(1.f));
    std::string error;
    EXPECT_TRUE(engine::Operations::Call("PlayerMovement.RespawnPlayer", engine::Operations::Json::array({"SafetyVolume"}), &error)) << error;
    // Centre 3, half the height of 1 and the gap of 0.5 give 4.
    EXPECT_FLOAT_EQ(Y(), 4.f);
    // An unknown name, and below it a number in place of a name, make the call return false.
    EXPECT_FALSE(engine::Operations::Call("PlayerMovement.RespawnPlayer", engine::Operations::Json::array({"Nowhere"}), &error));
    EXPECT_FALSE(engine::Operations::Call("PlayerMovement.RespawnPlayer", engine::Operations::Json::array({3}), &error));
}

TEST_F(MotionTest, DumpSectionUsesTheFieldNames) {
    Play();
    auto snapshot = engine::Operations::Snapshot();
    ASSERT_TRUE(snapshot.contains("player"));
    const auto& player = snapshot["player"];
    // These keys are what readers of the snapshot look up, so renaming one breaks them even though
    // the game still runs.
    for (const char* key : {"position", "forwardSpeed", "RealForwardSpeed", "jumpHeight", "isGrounded", "isSliding",
                            "useWing", "isShield", "verticalVelocity"})
        EXPECT_TRUE(player.contains(key)) << key;
    EXPECT_EQ(player["position"].size(), 3u);
}

}  // namespace
}  // namespace game::testing
