/*
 * Sends hits to the runner and checks each outcome: dodged, ignored while invulnerable, hurt, or
 * fatal. Hits arrive through the fixture's Hit, which scripts the random draw so nothing is
 * dodged, through a direct playerHit with a chosen draw, through a trigger contact, or by
 * operation name. Timed effects are checked by stepping to just before and just after their end,
 * so the waits within a test add up and depend on each other. Tests of speed stay in the Login
 * state; those that need the crash sequence or contacts enter Playing first. The falling tree and
 * the volume under the map are covered in the same scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "game/progress/FinishTrigger.h"
#include "game/progress/SoundFxExtra.h"
#include "game/run/FallTrigger.h"
#include "game/tables/RunRecordSteps.h"
#include "game/ui/UIManager.h"
#include "tests/game/run/HitFixture.h"

namespace game::testing {
namespace {

class HitTest : public HitTestBase {};

// The dodge draw is uniform; a hit is dodged only when it falls strictly below
// dodge / 100. A dodge also comes while invulnerable, and always hops.
TEST_F(HitTest, DodgeDrawEdge) {
    struct Case {
        float dodge;
        double draw;
        bool immortal;
        bool dodged;
    };
    // At dodge 15 a draw of 0.1499 is dodged and 0.15 hits. The two rows with invulnerability
    // separate a dodge, which still hops, from a hit that is merely ignored. At dodge 100 even a
    // scripted 1.0 is dodged, while 99 lets it through.
    const Case cases[] = {
        {15.f, 0.1499, false, true}, {15.f, 0.15, false, false}, {0.f, 0.0, false, false},
        {30.f, 0.0, true, true},     {30.f, 0.31, true, false},  {100.f, 0.999, false, true}, {100.f, 1.0, false, true},
        {99.f, 1.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dodge " << c.dodge << " draw " << c.draw);
        info->life = 6;
        info->dodge = c.dodge;
        RefHolder::isImmortal = c.immortal;
        // The previous row may have left the runner hopping, so the ground state and the vertical
        // speed are set anew for the hop check.
        movement->isGrounded = true;
        movement->verticalVelocity = 0.f;
        world.GetSystem<engine::AudioSystem>().ClearEvents();
        engine::Random::Script({c.draw});
        hits->playerHit();
        // A hit that is neither dodged nor ignored is the only one that costs a life, so the other
        // outcomes share the expected 6.
        const bool hurt = !c.dodged && !c.immortal;
        EXPECT_EQ(info->life, hurt ? 5 : 6);
        EXPECT_EQ(Plays("DodgeFx"), c.dodged ? 1 : 0);
        if (c.dodged) {
            EXPECT_TRUE(movement->isJumping);
            // The hop starts with the speed that carries it to three quarters of the jump height.
            // Gravity is negative, which makes the term under the root positive: with gravity -20
            // and height 2 it is 60, giving about 7.75.
            EXPECT_NEAR(movement->verticalVelocity, std::sqrt(-2.f * movement->gravity * movement->jumpHeight * 0.75f),
                        1e-4f);
        }
        StepSeconds(3.5);  // any invulnerability and dip of this case run out
        RefHolder::isImmortal = false;
    }
}

TEST_F(HitTest, InvulnerableHitIsOnlyLogged) {
    // The capture has to exist before the hit, since the log line is the only trace an ignored hit
    // is expected to leave.
    engine::LogCapture log;
    info->life = 6;
    RefHolder::isImmortal = true;
    SetSpeed(20.f);
    Hit();
    EXPECT_EQ(info->life, 6);
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 20.f);
    EXPECT_TRUE(log.Contains("Player Immortal!!"));
    ASSERT_TRUE(FinishTrigger::Instance() && SoundFxExtra::Instance());
    EXPECT_EQ(FinishTrigger::Instance()->heartDamage, 0) << "nothing counted in the run record";
    EXPECT_FLOAT_EQ(SoundFxExtra::Instance()->CurrentPitch, 0.f);
}

TEST_F(HitTest, HurtHitCountsBlinksHopsDipsAndCostsALife) {
    info->life = 6;
    SetSpeed(20.f);
    movement->isGrounded = true;
    Hit();
    ASSERT_NE(UIManager::Instance(), nullptr);
    EXPECT_TRUE(UIManager::Instance()->redScreen->activeSelf()) << "the hurt hit flashes the red screen";
    ASSERT_TRUE(FinishTrigger::Instance() && SoundFxExtra::Instance());
    EXPECT_EQ(FinishTrigger::Instance()->heartDamage, 1);
    EXPECT_EQ(FinishTrigger::Instance()->heartLost, -1);
    EXPECT_FLOAT_EQ(SoundFxExtra::Instance()->CurrentPitch, RunRecordSteps::kHitStep);
    EXPECT_EQ(info->life, 5);
    EXPECT_TRUE(RefHolder::isImmortal);
    EXPECT_TRUE(movement->isJumping);
    EXPECT_GT(movement->verticalVelocity, 0.f);
    // The dip takes 5 from the speed in use and leaves the base speed at 20, which is how it knows
    // where to return.
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 15.f);
    EXPECT_FLOAT_EQ(movement->RealForwardSpeed, 20.f);
    EXPECT_EQ(ModelAnimator()->currentState(0), "Hit");
    EXPECT_TRUE(collider->enabled());
    // The waits of 0.45 and 0.1 s place the end of the dip around half a second.
    StepSeconds(0.45);
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 15.f);
    StepSeconds(0.1);
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 20.f);
    // With the 0.55 s already stepped this makes 2.85 s, and the next wait 3.05 s, so the three
    // seconds of invulnerability end between them.
    StepSeconds(2.3);
    EXPECT_TRUE(RefHolder::isImmortal);
    StepSeconds(0.2);
    EXPECT_FALSE(RefHolder::isImmortal);
    EXPECT_EQ(manager->CurrentState(), GameState::Login) << "a hurt hit changes no state";
}

TEST_F(HitTest, HurtHitWhileFlyingNeitherHopsNorPlaysHit) {
    info->life = 3;
    SetSpeed(20.f);
    movement->useWing = true;
    movement->isGrounded = false;
    // The state is remembered beforehand because the test only needs it to stay the same, whatever
    // it is.
    const std::string before = ModelState();
    Hit();
    EXPECT_EQ(info->life, 2);
    EXPECT_FALSE(movement->isJumping);
    EXPECT_FLOAT_EQ(movement->verticalVelocity, 0.f);
    EXPECT_EQ(ModelState(), before);
    // Flying suppresses the hop and the animation but not the slowdown.
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 15.f);
}

TEST_F(HitTest, FatalHitRunsTheCrashSequenceThenGameOver) {
    manager->SetGameState(GameState::Playing);
    Step();
    info->life = 1;
    Hit();
    EXPECT_EQ(info->life, 0);
    // No frame is stepped after the hit, so the collider, the motion and both animations must
    // change within the call itself. Only GameOver waits for the crash second, checked at 0.95 and
    // 1.05 s.
    EXPECT_FALSE(collider->enabled());
    EXPECT_FALSE(movement->enabled());
    EXPECT_TRUE(context->isPlayerDown());
    EXPECT_EQ(ModelState(), "Stumble");
    EXPECT_EQ(CameraAnimator()->currentState(0), "CameraCollis");
    EXPECT_FALSE(RefHolder::isImmortal) << "no blink on the fatal hit";
    EXPECT_EQ(Plays("painFx"), 1);
    StepSeconds(0.95);
    EXPECT_EQ(manager->CurrentState(), GameState::Playing) << "not before the crash second is over";
    StepSeconds(0.1);
    EXPECT_EQ(manager->CurrentState(), GameState::GameOver);
    EXPECT_FALSE(collider->enabled());
}

// The runner stays down from the fatal hit on: a resume from pause during
// the crash sequence leaves the collider and the motion off, and no hit counts.
TEST_F(HitTest, DownRunnerStaysDownThroughPauseAndResume) {
    manager->SetGameState(GameState::Playing);
    Step();
    info->life = 1;
    Hit();
    StepSeconds(0.3);
    manager->TogglePause();
    ASSERT_EQ(manager->CurrentState(), GameState::Paused);
    StepSeconds(2.0);
    EXPECT_EQ(manager->CurrentState(), GameState::Paused) << "the crash sequence waits while paused";
    manager->TogglePause();
    ASSERT_EQ(manager->CurrentState(), GameState::Playing);
    EXPECT_FALSE(collider->enabled());
    EXPECT_FALSE(movement->enabled());
    // One life is given back so that a hit that counted would show as 0. The runner being down has
    // to block it, not the empty life count.
    info->life = 1;
    Hit();
    EXPECT_EQ(info->life, 1) << "no second fatal hit";
    Step();
    EXPECT_FALSE(collider->enabled());
    // The time before the pause and after it adds up to just over a second: 0.3 + 0.75 plus the
    // single frame. The 2 seconds spent paused do not count.
    StepSeconds(0.75);
    EXPECT_EQ(manager->CurrentState(), GameState::GameOver);
}

// The dip is an offset on the speed: a boost ending during it returns to the
// base minus the dip, and the dip's end gives back exactly its 5.
TEST_F(HitTest, SpeedDipSurvivesABoostEnding) {
    struct Case {
        const char* name;
        bool boostFirst;
        bool doubleSpeed;
        float boostSeconds;
        float duringDip;   // speed while both run
        float afterBoost;  // speed after the boost ends, dip still on
    };
    // From a base of 20 the boost gives 40, less the dip of 5 makes 35. Once the boost ends the
    // speed is 20 - 5 = 15. The double speed row reaches the same 40 by doubling and takes no
    // duration from the table.
    const Case cases[] = {
        {"boost then hit", true, false, 0.3f, 35.f, 15.f},
        {"hit then boost", false, false, 0.3f, 35.f, 15.f},
        {"hit then double speed", false, true, 0.f, 35.f, 15.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSpeed(20.f);
        info->life = 6;
        info->runX2Duration = 0;
        RefHolder::isImmortal = false;
        auto boost = [&] {
            if (c.doubleSpeed) context->passiveBoost();
            else context->BoostForwardSpeed(40.f, c.boostSeconds);
        };
        if (c.boostFirst) boost();
        Hit();
        if (!c.boostFirst) boost();
        EXPECT_FLOAT_EQ(movement->forwardSpeed, c.duringDip);
        // At 0.35 s the boost is over and the dip, which lasts half a second, is not. The wait
        // after it passes the end of the dip too.
        StepSeconds(0.35);
        EXPECT_FLOAT_EQ(movement->forwardSpeed, c.afterBoost);
        StepSeconds(0.2);
        EXPECT_FLOAT_EQ(movement->forwardSpeed, 20.f);
        EXPECT_FLOAT_EQ(context->speedDip(), 0.f);
        // Lets the invulnerability from this hit run out, so that its timer does not end in the
        // middle of the next row.
        StepSeconds(3.0);
    }
}

TEST_F(HitTest, TwoHurtHitsWithinHalfASecondSlowByTenAndEachRestoresItsFive) {
    SetSpeed(20.f);
    info->life = 6;
    Hit();
    StepSeconds(0.2);
    // The first hit has just made the runner invulnerable; unless that is cleared the second one
    // would be ignored.
    RefHolder::isImmortal = false;
    Hit();
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 10.f);
    // At 0.55 s the first dip has ended and the second, begun at 0.2 s, has not: 20 - 5 = 15. At
    // 0.75 s both are over.
    StepSeconds(0.35);
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 15.f);
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 20.f);
}

TEST_F(HitTest, TriggerContactWithThePlayerHitsAndOtherCollidersDoNot) {
    manager->SetGameState(GameState::Playing);
    Step();
    info->life = 6;
    // The hit will come from the physics contact and not through Hit(), so the draws that rule out
    // a dodge are scripted here.
    engine::Random::Script({1.0, 1.0});
    const engine::Vec3 at = context->thePlayer->transform().position();
    engine::GameObject* rock = world.CreateGameObject("Rock");
    auto* box = rock->AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize(engine::Vec3(1.f));
    rock->AddComponent<WalkableSideKill>();
    rock->transform().SetPosition(at + engine::Vec3(0.f, 1.f, 30.f));
    Step(2);
    EXPECT_EQ(info->life, 6);
    // The position is read again because the runner has moved on since the first reading.
    rock->transform().SetPosition(context->thePlayer->transform().position() + engine::Vec3(0.f, 1.f, 0.f));
    Step(3);
    // Three frames of overlap cost a single life.
    EXPECT_EQ(info->life, 5);
}

TEST_F(HitTest, FallTriggerFallsWhenTheRunnerIsWithinTenUnitsAndRearmsWhenEnabled) {
    // Read once, so the distances below hold only while the runner stays where it is. The tree is
    // placed at 10.5 and then 9.9 units ahead, on either side of the ten unit limit.
    const float playerZ = context->thePlayer->transform().position().z;
    engine::GameObject* tree = world.CreateGameObject("ShakeFallTree");
    auto* animator = tree->AddComponent<engine::Animator>();
    animator->AddState("Stand", 0);
    animator->AddState("fall", 0);
    animator->SetDefaultState("Stand", 0);
    tree->transform().SetPosition(engine::Vec3(0.f, 0.f, playerZ + 10.5f));
    auto* trigger = tree->AddComponent<FallTrigger>();
    Step(3);
    EXPECT_FALSE(trigger->triggered());
    tree->transform().SetPosition(engine::Vec3(0.f, 0.f, playerZ + 9.9f));
    world.GetSystem<engine::AudioSystem>().ClearEvents();
    Step();
    EXPECT_TRUE(trigger->triggered());
    EXPECT_EQ(animator->currentState(0), "fall");
    // The sound is absent after 0.2 s and present after 0.3 s, which brackets the quarter second
    // delay.
    StepSeconds(0.2);
    EXPECT_EQ(Plays("fastFall"), 0) << "the sound comes a quarter second later";
    StepSeconds(0.1);
    EXPECT_EQ(Plays("fastFall"), 1);
    // Re-enabled behind the runner (a pooled copy): falls at once.
    tree->SetActive(false);
    // The tree is moved while inactive, so that it wakes at its new place. Enabling clears the
    // flag at once, and the next frame sets it again because a tree behind the runner counts as
    // within reach.
    tree->transform().SetPosition(engine::Vec3(0.f, 0.f, playerZ - 5.f));
    tree->SetActive(true);
    EXPECT_FALSE(trigger->triggered());
    Step();
    EXPECT_TRUE(trigger->triggered());
}

TEST_F(HitTest, RunnerInTheSafetyVolumeIsPutBackOnTop) {
    manager->SetGameState(GameState::Playing);
    Step();
    engine::LogCapture log;
    engine::GameObject* safety = world.Find("FallOfTheMap");
    ASSERT_NE(safety, nullptr);
    engine::Vec3 p = context->thePlayer->transform().position();
    // Only the height is changed, which puts the runner below the map at the same spot on the
    // track.
    p.y = -5.f;
    context->thePlayer->transform().SetPosition(p);
    Step(3);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "fell off the map"));
    EXPECT_GE(context->thePlayer->transform().position().y, -1.6f);
}

TEST_F(HitTest, PlayerHitOperationAndSection) {
    info->life = 6;
    engine::Random::Script({1.0});
    std::string error;
    EXPECT_TRUE(engine::Operations::Call("WalkableSideKill.playerHit", engine::Operations::Json::array(), &error)) << error;
    EXPECT_EQ(info->life, 5);
    EXPECT_FALSE(engine::Operations::Call("WalkableSideKill.playerHit", {1}, &error));
    // The snapshot is taken after the refused call, so a life of 5 also shows that the call with
    // an argument did not hit. No frame has passed since the first hit, so the dip is still its
    // full 5.
    const auto hitsSection = engine::Operations::Snapshot()["hits"];
    EXPECT_EQ(hitsSection["life"], 5);
    EXPECT_EQ(hitsSection["playerDown"], false);
    EXPECT_FLOAT_EQ(hitsSection["speedDip"].get<float>(), 5.f);
}

}  // namespace
}  // namespace game::testing
