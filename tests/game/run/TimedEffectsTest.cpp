/*
 * Starts the runner's timed effects through the context object and checks when each takes hold,
 * how overlapping ones combine and what is restored at the end. A test calls a starter, steps to
 * 0.05 s or more before the expected end, checks, then steps past it and checks again. The effects
 * write to shared state, mainly the static isImmortal flag, the movement fields and the animator
 * layer weights, so tests set the base values they expect to see restored. Where effects overlap,
 * the timings are chosen so that a first routine wrongly left running would show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Operations.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/ui/Button.h"
#include "game/pickups/SkillManager.h"
#include "game/progress/FinishTrigger.h"
#include "tests/game/run/HitFixture.h"

namespace game::testing {
namespace {

class TimedEffectsTest : public HitTestBase {
protected:
    std::vector<engine::SkinnedMeshRenderer*> Skins() const {
        return context->thePlayer->GetComponentsInChildren<engine::SkinnedMeshRenderer>();
    }
    // An empty list of renderers also counts as visible, which is why the blink test first asserts
    // that the model has some.
    bool AllVisible() const {
        for (auto* s : Skins())
            if (!s->enabled()) return false;
        return true;
    }
};

// Invulnerability is on at once and ends at the latest start plus its own
// duration, earlier or later than the first one would have.
TEST_F(TimedEffectsTest, InvulnerabilityEndsAtTheLatestStartPlusItsDuration) {
    // Times are in seconds from the first start, and endsAt is secondAt + second. In the middle
    // row the second start cuts the effect short: 1 + 1 = 2, where the first alone would have
    // lasted until 5. In the last row it extends it: 0.5 + 3 = 3.5 instead of 1.
    struct Case {
        float first, secondAt, second, endsAt;
    };
    for (const Case c : {Case{5.f, 2.f, 5.f, 7.f}, Case{5.f, 1.f, 1.f, 2.f}, Case{1.f, 0.5f, 3.f, 3.5f}}) {
        SCOPED_TRACE(::testing::Message() << c.first << " then " << c.second << " at " << c.secondAt);
        // The flag is static and outlives a case, so it is cleared to let the check after the call
        // prove that the call set it.
        RefHolder::isImmortal = false;
        const double t0 = engine::Time::timeAsDouble();
        context->StartImmortalBlink(c.first);
        EXPECT_TRUE(RefHolder::isImmortal) << "set in the call";
        StepSeconds(c.secondAt);
        context->StartImmortalBlink(c.second);
        // Stops 0.05 s before the end, and the next step goes 0.05 s beyond it. For the first row
        // that is 2 + 4.95 = 6.95 s, then 7.05 s.
        StepSeconds(c.endsAt - c.secondAt - 0.05);
        EXPECT_TRUE(RefHolder::isImmortal) << "at " << engine::Time::timeAsDouble() - t0;
        StepSeconds(0.1);
        EXPECT_FALSE(RefHolder::isImmortal) << "at " << engine::Time::timeAsDouble() - t0;
        // Runs on past the time at which the first start would have ended if nothing had replaced
        // it.
        StepSeconds(std::max(c.first, c.second) + 0.5);
        EXPECT_FALSE(RefHolder::isImmortal) << "the replaced routine clears nothing later";
    }
}

TEST_F(TimedEffectsTest, BlinkFlickersAndAlwaysEndsVisibleEvenWhenBlinksOverlap) {
    ASSERT_FALSE(Skins().empty());
    // The short durations matter: a blink that has time for only a flip or two must still finish
    // with the model shown.
    for (float duration : {0.05f, 0.12f, 0.5f}) {
        SCOPED_TRACE(duration);
        context->StartImmortalBlink(duration);
        EXPECT_FALSE(AllVisible()) << "the first flip hides the model at once";
        StepSeconds(duration + 0.1);
        EXPECT_TRUE(AllVisible());
    }
    // A second blink 0.07 s into a first: each flips on its own, the model ends shown.
    context->StartImmortalBlink(0.5f);
    StepSeconds(0.07);
    context->StartImmortalBlink(0.3f);
    bool hiddenSometime = false;
    for (int i = 0; i < 40; ++i) {
        Step();
        // Remembers a single hidden frame instead of expecting one at a fixed time, because two
        // blinks flipping the same renderers can cancel out in a given frame.
        hiddenSometime = hiddenSometime || !AllVisible();
    }
    EXPECT_TRUE(hiddenSometime);
    StepSeconds(0.3);
    EXPECT_TRUE(AllVisible());
}

TEST_F(TimedEffectsTest, FirstPersonSetsInvulnerabilityWithoutABlink) {
    Follow()->isFirstPerson = true;
    context->StartImmortalBlink(1.f);
    EXPECT_TRUE(RefHolder::isImmortal);
    // The frames are checked one by one, since a flicker would be missed by a look at the end
    // alone.
    for (int i = 0; i < 30; ++i) {
        Step();
        ASSERT_TRUE(AllVisible());
    }
}

// A star boost (60 for 5 s) and the double speed (3 s) started in either
// order: each end sets the speed back to the base, the other boost's time
// left or not; nothing changes early.
TEST_F(TimedEffectsTest, StarBoostAndDoubleSpeedEndInEitherOrder) {
    struct Case {
        bool starFirst;
        float gap;  // seconds between the two starts
    };
    for (const Case c : {Case{true, 1.f}, Case{false, 1.f}, Case{false, 2.5f}}) {
        SCOPED_TRACE(::testing::Message() << (c.starFirst ? "star first" : "double first") << " gap " << c.gap);
        SetSpeed(20.f);
        info->runX2Duration = 3;
        std::function<void()> star = [&] { context->BoostForwardSpeed(60.f, 5.f); };
        std::function<void()> twice = [&] { context->passiveBoost(); };
        (c.starFirst ? star : twice)();
        const float firstSpeed = movement->forwardSpeed;
        // The double speed gives 2 * 20 = 40 from the base.
        EXPECT_FLOAT_EQ(firstSpeed, c.starFirst ? 60.f : 40.f);
        StepSeconds(c.gap);
        (c.starFirst ? twice : star)();
        // With the star first, the double speed replaces 60 by 40: it doubles the base of 20, not
        // the boosted speed.
        EXPECT_FLOAT_EQ(movement->forwardSpeed, c.starFirst ? 40.f : 60.f);
        const float firstEnd = c.starFirst ? 3.f : 5.f;   // of the second started, from its start
        const float secondEnd = c.starFirst ? 5.f - c.gap : 3.f - c.gap;  // of the first, from the second start
        // Both ends are measured from the second start. Star first with gap 1: the double speed
        // ends at 3 and the star at 5 - 1 = 4, so early is 3. Double first with gap 2.5: the star
        // ends at 5 and the double speed at 3 - 2.5 = 0.5, so early is 0.5.
        const float early = std::min(firstEnd, secondEnd);
        StepSeconds(early - 0.05);
        EXPECT_NE(movement->forwardSpeed, 20.f) << "no boost has ended yet";
        StepSeconds(0.1);
        EXPECT_FLOAT_EQ(movement->forwardSpeed, 20.f) << "the first to end returns to the base";
        // Passes the later end as well, to show that it leaves the speed at the base and that
        // neither routine stays running.
        StepSeconds(std::max(firstEnd, secondEnd) - early + 0.1);
        EXPECT_FLOAT_EQ(movement->forwardSpeed, 20.f);
        EXPECT_FALSE(context->speedBoostRoutine().running());
        EXPECT_FALSE(context->doubleSpeedRoutine().running());
    }
}

TEST_F(TimedEffectsTest, ASecondBoostReplacesTheFirstAndHoldsForItsOwnDuration) {
    SetSpeed(20.f);
    context->BoostForwardSpeed(40.f, 1.f);
    StepSeconds(0.5);
    context->BoostForwardSpeed(50.f, 1.f);
    // Now 1.4 s after the first start and 0.9 s after the second, so the first boost's end at 1 s
    // has gone by while the second still has 0.1 s left.
    StepSeconds(0.9);
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 50.f) << "the first one's end, 1 s after it, changes nothing";
    StepSeconds(0.2);
    // The speed returns to 20, not to the 40 that was in force when the second boost began.
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 20.f);
}

TEST_F(TimedEffectsTest, NestedSuperJumpsAddUpAndTheLastToEndRestoresTheBase) {
    // Current and base height are set together, because the base is what the last jump's end must
    // bring back.
    movement->jumpHeight = movement->OGJumpHeight = 4.5f;
    context->ActivateSuperJumpEffect(2.f, 3.f);
    EXPECT_TRUE(movement->isSuperJump);
    EXPECT_FLOAT_EQ(movement->jumpHeight, 6.5f);
    StepSeconds(1.0);
    context->ActivateSuperJumpEffect(3.f, 3.f);
    // The raises stack on the current height: 4.5 + 2 = 6.5, then 6.5 + 3 = 9.5.
    EXPECT_FLOAT_EQ(movement->jumpHeight, 9.5f);
    // This is 3.5 s after the first start. The first jump's 3 s are over, yet its 2 units are not
    // taken off; the height stays until the second ends at 4 s and then drops straight to 4.5.
    StepSeconds(2.5);  // past the first one's end
    EXPECT_FLOAT_EQ(movement->jumpHeight, 9.5f);
    EXPECT_TRUE(movement->isSuperJump);
    StepSeconds(0.6);
    EXPECT_FLOAT_EQ(movement->jumpHeight, 4.5f);
    EXPECT_FALSE(movement->isSuperJump);
}

TEST_F(TimedEffectsTest, ShieldRaisesLayerOneThenLowersItAndEnds) {
    engine::Animator* model = ModelAnimator();
    engine::Animator* shield = context->shield->GetComponent<engine::Animator>();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(shield, nullptr);
    info->shieldDuration = 2;
    context->passiveShield();
    EXPECT_TRUE(movement->isShield);
    // Three frames are few enough to catch the layer weight part of the way up.
    Step(3);
    const float rising = model->GetLayerWeight(RefHolder::kShieldLayer);
    EXPECT_GT(rising, 0.f);
    EXPECT_LT(rising, 1.f) << "eased over 0.1 s, not set at once";
    StepSeconds(0.1);
    EXPECT_FLOAT_EQ(model->GetLayerWeight(RefHolder::kShieldLayer), 1.f);
    EXPECT_EQ(shield->currentState(0), "ShieldUp");
    // A little over 2 s have passed since the call and the shield still holds at full weight. The
    // next 0.3 s leave room for the layer to ease back down before the end is checked.
    StepSeconds(1.9);
    EXPECT_TRUE(movement->isShield);
    EXPECT_FLOAT_EQ(model->GetLayerWeight(RefHolder::kShieldLayer), 1.f);
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(model->GetLayerWeight(RefHolder::kShieldLayer), 0.f);
    EXPECT_FALSE(movement->isShield);
    EXPECT_EQ(shield->currentState(0), "ShieldDown");
    EXPECT_FALSE(RefHolder::isImmortal) << "the shield only blocks missiles";
}

TEST_F(TimedEffectsTest, ShieldTakenAgainRestartsItsDuration) {
    info->shieldDuration = 2;
    context->passiveShield();
    StepSeconds(1.5);
    context->passiveShield();
    // This is 3.4 s after the first start, well past the end that start would have had alone.
    StepSeconds(1.9);
    EXPECT_TRUE(movement->isShield) << "2 s counted from the second start";
    StepSeconds(0.5);
    EXPECT_FALSE(movement->isShield);
}

TEST_F(TimedEffectsTest, FiringPoseStaysUpWhileShotsFollowWithinASecond) {
    engine::Animator* model = ModelAnimator();
    ASSERT_NE(model, nullptr);
    // Shots come 0.6 s apart. If a later shot did not restart the second, the pose would drop 1 s
    // after the first shot and the check at 1.2 s would fail.
    for (int shot = 0; shot < 4; ++shot) {
        context->StartFiringPose();
        StepSeconds(0.6);
        EXPECT_FLOAT_EQ(model->GetLayerWeight(RefHolder::kFiringLayer), 1.f) << "shot " << shot;
    }
    // Brings the time since the last shot to 1.0 s, with the pose still up; 0.2 s more and it is
    // down.
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(model->GetLayerWeight(RefHolder::kFiringLayer), 1.f);
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(model->GetLayerWeight(RefHolder::kFiringLayer), 0.f);
}

// Rise: y = start + (top - start)(1 - (1 - p)^2); descent: y = top + (start - top) p^2,
// p = elapsed / (duration / 4), one frame time per frame, the first in the call.
TEST_F(TimedEffectsTest, WingFlightFollowsTheRiseAndDescentCurvesAndLandsInOrder) {
    SetSpeed(20.f);
    const float start = context->thePlayer->transform().position().y;
    const float top = 10.f, duration = 2.f, rise = duration / 4.f;
    const float dt = static_cast<float>(kDt);
    auto y = [&] { return context->thePlayer->transform().position().y; };

    context->ActivateWingEffect(30.f, top, duration);
    EXPECT_TRUE(movement->useWing);
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 30.f);
    // Counting starts at 1 because the call itself already moves the player by the first frame's
    // share of the rise. The loop therefore checks the height before it steps.
    int frame = 1;
    while (frame * dt < rise) {
        const float p = frame * dt / rise;
        ASSERT_NEAR(y(), start + (top - start) * (1.f - (1.f - p) * (1.f - p)), 1e-3f) << "rise frame " << frame;
        Step();
        ++frame;
    }
    Step();
    EXPECT_FLOAT_EQ(y(), top);
    // Level flight; the boost ends meanwhile but the speed holds while flying.
    StepSeconds(duration - 0.1);
    EXPECT_FLOAT_EQ(y(), top);
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 30.f);
    // Read before the descent, so that the comparison after landing counts only the landing's own
    // charge.
    const int tntBefore = FinishTrigger::Instance()->tntUsed;
    // Into the descent: from here on each frame moves p by dt / rise.
    while (y() == top) Step();
    float lastP = 0.f;
    int descentFrames = 0;
    while (movement->useWing) {
        // Solves the descent curve for p: a quarter of the height lost means p = sqrt(0.25) = 0.5.
        // Checking p instead of y gives an even step per frame, although the fall speeds up.
        const float p = std::sqrt((top - y()) / (top - start));
        if (p < 1.f - 1e-4f) EXPECT_NEAR(p - lastP, dt / rise, 2e-3f) << "descent frame " << descentFrames;
        else EXPECT_LE(p - lastP, dt / rise + 2e-3f) << "the last step is clamped at p = 1";
        EXPECT_TRUE(context->wingRoutine().running());
        lastP = p;
        Step();
        // The limit makes a flight that never lands fail here instead of looping forever.
        ASSERT_LT(++descentFrames, 200);
    }
    EXPECT_NEAR(descentFrames, rise / dt, 2);
    // The landing's blast is the TNT charge: it counts a TNT use.
    EXPECT_EQ(FinishTrigger::Instance()->tntUsed, tntBefore + 1);
    EXPECT_EQ(SkillManager::Instance()->wingButton->interactable, false) << "no wings left: the button stays off";
    EXPECT_FLOAT_EQ(y(), start);
    // Landing restores the start height but does not mark the player as grounded.
    EXPECT_FALSE(movement->isGrounded);
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 20.f);
    // Landing leaves the camera's smoothing at 4 for about 2 s: still 4 after 1.9 s, and 10 after
    // 2.1 s.
    EXPECT_FLOAT_EQ(Follow()->smoothSpeed, 4.f);
    StepSeconds(1.9);
    EXPECT_FLOAT_EQ(Follow()->smoothSpeed, 4.f);
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(Follow()->smoothSpeed, 10.f);
}

TEST_F(TimedEffectsTest, WingsDuringASlideEndTheSlideAndReenableTheCapsuleAfterHalfASecond) {
    movement->isGrounded = true;
    movement->SetEnabled(true);
    movement->StartSlide();
    ASSERT_TRUE(movement->isSliding);
    auto* capsule = context->thePlayer->GetComponent<engine::CapsuleCollider>();
    capsule->SetEnabled(false);  // the wing item turns it off before the call
    // With a duration of 8 s the rise alone takes 2 s, so the capsule must come back on while the
    // player is still climbing, not at the landing.
    context->ActivateWingEffect(30.f, 5.f, 8.f);
    EXPECT_FALSE(movement->isSliding);
    StepSeconds(0.45);
    EXPECT_FALSE(capsule->enabled());
    StepSeconds(0.1);
    EXPECT_TRUE(capsule->enabled());
}

TEST_F(TimedEffectsTest, OperationsReachTheEffectsAndRejectBadArguments) {
    std::string error;
    EXPECT_TRUE(engine::Operations::Call("RefHolder.StartImmortalBlink", {2.0}, &error)) << error;
    EXPECT_TRUE(RefHolder::isImmortal);
    EXPECT_TRUE(engine::Operations::Call("RefHolder.ActivateSuperJumpEffect", {1.0, 2.0}, &error)) << error;
    EXPECT_TRUE(movement->isSuperJump);
    // One rejected call has a wrong argument type, the other too few arguments.
    EXPECT_FALSE(engine::Operations::Call("RefHolder.BoostForwardSpeed", {"fast", 1.0}, &error));
    EXPECT_FALSE(engine::Operations::Call("RefHolder.ActivateWingEffect", {1.0}, &error));
    // Taken without stepping a frame, so the accepted effects are still on. A false wing entry
    // shows that the rejected wing call started nothing.
    const auto snapshot = engine::Operations::Snapshot();
    EXPECT_TRUE(snapshot["refHolder"]["effects"]["immortal"].get<bool>());
    EXPECT_TRUE(snapshot["refHolder"]["effects"]["superJump"].get<bool>());
    EXPECT_FALSE(snapshot["refHolder"]["effects"]["wing"].get<bool>());
}

}  // namespace
}  // namespace game::testing
