/*
 * Ends a run with a fatal hit and checks how the continue brings it back: the order of its steps,
 * the conditions that refuse it, the lock while one is pending and the count of continues left.
 * EndRun supplies the starting point for the tests that need a finished run, and OnRespawn then
 * does the whole resume in one call. BeginContinue and CancelContinue only take and release the
 * lock around that call. The last test drives the same path by name through the operations and
 * reads the state back from their snapshot.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Operations.h"
#include "tests/game/run/HitFixture.h"

namespace game::testing {
namespace {

class ContinueTest : public HitTestBase {
protected:
    // A run ended by the fatal hit, in GameOver.
    void EndRun() {
        // One life makes the next hit fatal, and 1.1 s is just longer than the second the crash
        // lasts before GameOver. It can be called again after a continue, provided the
        // invulnerability has run out; otherwise the hit would be ignored.
        manager->SetGameState(GameState::Playing);
        Step();
        info->life = 1;
        Hit();
        StepSeconds(1.1);
        ASSERT_EQ(manager->CurrentState(), GameState::GameOver);
        ASSERT_EQ(info->life, 0);
    }
};

TEST_F(ContinueTest, ContinueResumesInItsOrder) {
    EndRun();
    context->fadeout->SetActive(true);
    world.GetSystem<engine::AudioSystem>().ClearEvents();
    // What the other steps had done when Playing was announced.
    struct Seen {
        int respawnAmount = -1;
        int life = -1;
        bool immortal = true;
        bool fadeoutShown = true;
        bool called = false;
    } seen;
    // The listener runs inside the state change, in the middle of OnRespawn, and so records which
    // steps were already done. Checking after the call could not tell the order, since by then all
    // of them are finished.
    manager->OnGameStateChanged.Add([&](GameState s) {
        if (s != GameState::Playing) return;
        seen = {context->RespawnAmount, info->life, RefHolder::isImmortal, context->fadeout->activeSelf(), true};
    });
    context->OnRespawn();
    ASSERT_TRUE(seen.called);
    EXPECT_EQ(seen.respawnAmount, 4) << "the continue is used first";
    EXPECT_FALSE(seen.fadeoutShown) << "the overlay is hidden before Playing";
    EXPECT_EQ(seen.life, 0) << "lives come back after Playing";
    EXPECT_FALSE(seen.immortal) << "invulnerability comes last";

    EXPECT_EQ(manager->CurrentState(), GameState::Playing);
    EXPECT_EQ(context->RespawnAmount, 4);
    EXPECT_EQ(info->life, 2);
    EXPECT_TRUE(RefHolder::isImmortal);
    EXPECT_TRUE(movement->enabled());
    EXPECT_TRUE(collider->enabled());
    EXPECT_FALSE(context->isPlayerDown());
    EXPECT_EQ(ModelState(), "Run");
    EXPECT_EQ(Plays("respawn"), 1);
    // The two waits put the end of the invulnerability between 2.9 and 3.1 seconds after the
    // continue.
    StepSeconds(2.9);
    EXPECT_TRUE(RefHolder::isImmortal);
    StepSeconds(0.2);
    EXPECT_FALSE(RefHolder::isImmortal);
    // Back in the run: a later hit counts again.
    Hit();
    EXPECT_EQ(info->life, 1);
}

TEST_F(ContinueTest, ContinueActsOnlyInGameOverWithContinuesLeft) {
    struct Case {
        const char* name;
        GameState state;
        int respawnAmount;
    };
    // Each row breaks one condition: the first three have continues but the wrong state, the last
    // has the right state but none left.
    const Case cases[] = {
        {"while running", GameState::Playing, 5},
        {"paused", GameState::Paused, 5},
        {"in the menu", GameState::MainMenu, 5},
        {"no continue left", GameState::GameOver, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->SetGameState(c.state);
        context->RespawnAmount = c.respawnAmount;
        // Zero lives make a wrongly granted refill visible, as a continue would raise the count.
        info->life = 0;
        EXPECT_FALSE(context->CanContinue());
        EXPECT_FALSE(context->BeginContinue());
        context->OnRespawn();
        EXPECT_EQ(manager->CurrentState(), c.state);
        EXPECT_EQ(context->RespawnAmount, c.respawnAmount);
        EXPECT_EQ(info->life, 0);
        Step();
    }
}

TEST_F(ContinueTest, OnePendingContinueLocksTheOtherUntilItEnds) {
    EndRun();
    EXPECT_TRUE(context->CanContinue());
    EXPECT_TRUE(context->BeginContinue());
    EXPECT_TRUE(context->continuePending());
    EXPECT_FALSE(context->CanContinue());
    EXPECT_FALSE(context->BeginContinue()) << "the second button is locked";
    context->CancelContinue();
    EXPECT_TRUE(context->CanContinue()) << "a refused continue unlocks both";
    EXPECT_TRUE(context->BeginContinue());
    // The pending lock stops a second BeginContinue but not OnRespawn, which carries the pending
    // continue out and releases the lock.
    context->OnRespawn();
    EXPECT_FALSE(context->continuePending());
    EXPECT_EQ(context->RespawnAmount, 4);
}

TEST_F(ContinueTest, ContinuesCountDownToNone) {
    for (int left = 5; left > 0; --left) {
        SCOPED_TRACE(left);
        EndRun();
        context->OnRespawn();
        EXPECT_EQ(context->RespawnAmount, left - 1);
        EXPECT_EQ(manager->CurrentState(), GameState::Playing);
        // The wait outlasts the three seconds of invulnerability, so that the fatal hit in the
        // next EndRun counts.
        StepSeconds(3.2);
    }
    EndRun();
    EXPECT_FALSE(context->CanContinue());
    context->OnRespawn();
    EXPECT_EQ(manager->CurrentState(), GameState::GameOver);
}

TEST_F(ContinueTest, ContinueDuringWingFlightPlaysFlyingAndAfterItRun) {
    // The 30 second flight is far longer than the crash, so it is still running when the continue
    // picks the animation.
    context->ActivateWingEffect(30.f, 8.f, 6.f);
    EndRun();
    context->OnRespawn();
    EXPECT_EQ(ModelState(), "Flying") << "the crash did not stop the flight";
    EXPECT_TRUE(movement->useWing);
}

TEST_F(ContinueTest, LivesComeBackCappedByTheMaximum) {
    // A continue normally gives 2 lives; with a maximum of 1 the refill has to stop at 1.
    info->maxLife = 1;
    EndRun();
    context->OnRespawn();
    EXPECT_EQ(info->life, 1);
}

TEST_F(ContinueTest, OperationsAndSection) {
    std::string error;
    // The two operations report a refusal differently: OnRespawn succeeds as a call and changes
    // nothing, while BeginContinue passes its refusal on as false.
    EXPECT_TRUE(engine::Operations::Call("RefHolder.OnRespawn", engine::Operations::Json::array(), &error)) << "refused in Login, no error";
    EXPECT_EQ(context->RespawnAmount, 5);
    EXPECT_FALSE(engine::Operations::Call("RefHolder.BeginContinue", engine::Operations::Json::array(), &error));
    EndRun();
    EXPECT_TRUE(engine::Operations::Snapshot()["hits"]["playerDown"].get<bool>());
    EXPECT_TRUE(engine::Operations::Snapshot()["hits"]["canContinue"].get<bool>());
    EXPECT_TRUE(engine::Operations::Call("RefHolder.BeginContinue", engine::Operations::Json::array(), &error)) << error;
    EXPECT_TRUE(engine::Operations::Snapshot()["hits"]["continuePending"].get<bool>());
    EXPECT_TRUE(engine::Operations::Call("RefHolder.OnRespawn", engine::Operations::Json::array(), &error)) << error;
    EXPECT_EQ(manager->CurrentState(), GameState::Playing);
    // OnRespawn returned true even when the state refused it, so the false here comes from the
    // unexpected argument.
    EXPECT_FALSE(engine::Operations::Call("RefHolder.OnRespawn", {1}, &error));
}

}  // namespace
}  // namespace game::testing
