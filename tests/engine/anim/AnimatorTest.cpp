/*
 * Drives an Animator on one object in a small world and reads back its states, fades, parameters,
 * layer weights and bones. Play and the cross-fades change the current state during the call,
 * whereas the end of a fade and a trigger transition need world steps. Wrong names, types or layer
 * numbers are expected to log a warning and leave the state alone, which LogCapture makes visible.
 * Calls are also checked through a trace sink.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// 120 steps make one second, so the fade tests can place the end of a fade to within a frame or
// two.
constexpr double kFrame = 1.0 / 120;

class AnimatorTest : public ::testing::Test {
protected:
    // Layer 0 exists without being added, so "Shield" becomes layer 1 and must be added before
    // ShieldPose names that index. Idle is added first, but SetDefaultState makes Run the entry
    // state. Layer 1 sets no default and enters its first state, ShieldPose.
    void SetUp() override {
        world.BuildScene("t", [&](World& w) {
            hero = w.CreateGameObject("Hero");
            animator = hero->AddComponent<Animator>();
            animator->AddState("Idle");
            animator->AddState("Run");
            // The last argument is the length, 2 s, on which the normalized fade case depends.
            animator->AddState("Jump", 0, 2.f);
            animator->SetDefaultState("Run");
            animator->AddLayer("Shield");
            animator->AddState("ShieldPose", 1);
            animator->AddParameter("Life", AnimatorParameterType::Int);
        });
    }
    // Adding 0.5 rounds to the nearest frame count, so a quotient such as 11.9999 for 0.1 s still
    // gives 12 steps and not 11.
    void StepSeconds(double s) {
        for (int i = 0, n = static_cast<int>(s / kFrame + 0.5); i < n; ++i) world.Step(kFrame);
    }

    World world;
    // Both pointers come from the world, which is declared before them; the tests do not delete
    // them.
    GameObject* hero = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, EveryLayerEntersItsDefaultStateEachTimeItIsEnabled) {
    EXPECT_EQ(animator->currentState(0), "Run");
    EXPECT_EQ(animator->currentState(1), "ShieldPose");

    animator->Play("Jump");
    EXPECT_EQ(animator->currentState(0), "Jump");
    // Switching the object off and on enables the animator again, which drops Jump and goes back
    // to the default state.
    hero->SetActive(false);
    hero->SetActive(true);
    EXPECT_EQ(animator->currentState(0), "Run");
}

TEST_F(AnimatorTest, StateAddedAfterWakeIsEnteredAtOnce) {
    // Created outside BuildScene, so the animator is awake before it has a state and reports an
    // empty name. The first state added is entered at once; the second does not displace it.
    GameObject* go = world.CreateGameObject("Late");
    auto* late = go->AddComponent<Animator>();
    EXPECT_EQ(late->currentState(), "");
    late->AddState("Spawn");
    late->AddState("Attack");
    EXPECT_EQ(late->currentState(), "Spawn");
}

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndFindsTheLayerOfTheState) {
    // kAnyLayer makes Play search the layers for the name. 0.25 is the starting point as a
    // fraction of the state's length, read back here before a step can move it.
    animator->Play("Idle", Animator::kAnyLayer, 0.25f);
    EXPECT_EQ(animator->currentState(0), "Idle");
    EXPECT_FLOAT_EQ(animator->normalizedTime(0), 0.25f);
    EXPECT_FALSE(animator->isInTransition(0));

    animator->SetLayerWeight(1, 1.f);
    // ShieldPose was already current in layer 1, so the telling check is that layer 0 keeps Idle.
    animator->Play("ShieldPose");
    EXPECT_EQ(animator->currentState(1), "ShieldPose");
    EXPECT_EQ(animator->currentState(0), "Idle");
}

// The amount means seconds when fixedTime is set, otherwise a fraction of the target state's
// length: 0.25 of Jump's 2 s gives the expected 0.5 s.
struct FadeCase {
    const char* name;
    bool fixedTime;
    float amount;
    double expectedSeconds;  // Jump is 2 s long
};

class AnimatorFadeTest : public AnimatorTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(AnimatorFadeTest, TargetIsCurrentAndTheFadeEndsAfterItsLength) {
    const FadeCase& c = GetParam();
    if (c.fixedTime)
        animator->CrossFadeInFixedTime("Jump", c.amount);
    else
        animator->CrossFade("Jump", c.amount);

    EXPECT_EQ(animator->currentState(0), "Jump");
    // The state being left stays readable as the previous one during the fade, and becomes empty
    // once the fade is over.
    EXPECT_EQ(animator->previousState(0), "Run");
    EXPECT_TRUE(animator->isInTransition(0));
    // Stops two frames short of the end, then goes one frame past it. For 0.1 s, which is 12
    // frames, that is 10 steps with the fade still on and 13 steps with it finished; for 0.5 s it
    // is 58 and 61 around 60.
    StepSeconds(c.expectedSeconds - 2 * kFrame);
    EXPECT_TRUE(animator->isInTransition(0)) << "fade ended early";
    StepSeconds(3 * kFrame);
    EXPECT_FALSE(animator->isInTransition(0));
    EXPECT_EQ(animator->previousState(0), "");
    EXPECT_EQ(animator->currentState(0), "Jump");
}

// GoogleTest builds the test names from these strings, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Fades, AnimatorFadeTest,
                         ::testing::Values(FadeCase{"FixedSeconds", true, 0.1f, 0.1},
                                           FadeCase{"NormalizedOfTargetLength", false, 0.25f, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, UnknownStateIsAWarningAndChangesNothing) {
    LogCapture log;
    animator->Play("Fly");
    animator->CrossFadeInFixedTime("stubmle", 0.1f);
    // Naming a layer turns the search off, so Idle in layer 0 does not count.
    animator->Play("Idle", 1);  // exists, but in another layer
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Fly'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'stubmle'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Idle' could not be found in layer 1"));
    EXPECT_EQ(animator->currentState(0), "Run");
    EXPECT_EQ(animator->currentState(1), "ShieldPose");
}

TEST_F(AnimatorTest, TriggerTransitionFiresOnTheNextUpdateAndConsumesTheTrigger) {
    // The last argument limits the transition to starting from Run in layer 0.
    animator->AddTriggerTransition("movedown", "Idle", 0, "Run");
    animator->SetTrigger("movedown");
    // Setting the trigger only marks it; transitions are evaluated in the step, which also clears
    // the trigger it used.
    EXPECT_EQ(animator->currentState(0), "Run");
    EXPECT_TRUE(animator->IsTriggerSet("movedown"));
    world.Step(kFrame);
    EXPECT_EQ(animator->currentState(0), "Idle");
    EXPECT_FALSE(animator->IsTriggerSet("movedown"));

    // Not from Idle: the trigger waits, and a reset clears it.
    animator->SetTrigger("movedown");
    world.Step(kFrame);
    EXPECT_EQ(animator->currentState(0), "Idle");
    EXPECT_TRUE(animator->IsTriggerSet("movedown"));
    animator->ResetTrigger("movedown");
    // Back in Run the transition could fire again. Without the reset the waiting trigger would
    // move the state to Idle in the next step.
    animator->Play("Run");
    world.Step(kFrame);
    EXPECT_EQ(animator->currentState(0), "Run");
}

TEST_F(AnimatorTest, ParametersKeepTheirTypes) {
    LogCapture log;
    animator->SetInteger("Life", 3);
    EXPECT_EQ(animator->GetInteger("Life"), 3);
    // Life was declared as an Int in SetUp, so the bool write is refused and the 3 survives.
    // Reading it as a bool gives false.
    animator->SetBool("Life", true);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Life' is a int, not a bool"));
    EXPECT_EQ(animator->GetInteger("Life"), 3);
    EXPECT_FALSE(animator->GetBool("Life"));

    // An undeclared one is declared with one warning, however often it is set.
    animator->SetFloat("Speed", 0.5f);
    animator->SetFloat("Speed", 2.f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 2.f);
    // One warning is from SetBool on Life and one from the first SetFloat. The mismatched GetBool
    // and the second SetFloat add none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_EQ(animator->GetInteger("Missing"), 0);
}

TEST_F(AnimatorTest, LayerWeightsAreClampedAndTheBaseLayerStaysFull) {
    EXPECT_EQ(animator->GetLayerIndex("Shield"), 1);
    // An added layer starts with weight 0, while the base layer reads 1 whatever is set.
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.f);
    animator->SetLayerWeight(1, 0.4f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.4f);
    animator->SetLayerWeight(1, 3.f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 1.f);
    animator->SetLayerWeight(0, 0.f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(0), 1.f);

    LogCapture log;
    animator->SetLayerWeight(5, 1.f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no layer 5"));
    // Reading a layer that does not exist gives 0 and is no fault.
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(5), 0.f);
}

TEST_F(AnimatorTest, HasStateIsPerLayer) {
    EXPECT_TRUE(animator->HasState(0, "Jump"));
    EXPECT_FALSE(animator->HasState(1, "Jump"));
    EXPECT_TRUE(animator->HasState(1, "ShieldPose"));
    EXPECT_FALSE(animator->HasState(7, "Jump"));
}

TEST_F(AnimatorTest, PlayCrossFadeAndTriggerAreTraced) {
    std::vector<Json> records;
    // The sink sees records of other kinds too, so it filters for "anim". It refers to the local
    // vector and has to be removed before the test returns.
    int sink = Trace::AddSink([&](std::string_view kind, const Json& f) {
        if (kind == "anim") records.push_back(f);
    });
    animator->CrossFadeInFixedTime("Jump", 0.1f);
    // "Hit" was not declared as a parameter, yet setting it must leave a trace record.
    animator->SetTrigger("Hit");
    animator->Play("Idle", 0);
    Trace::RemoveSink(sink);

    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]["op"], "CrossFadeInFixedTime");
    EXPECT_EQ(records[0]["state"], "Jump");
    EXPECT_EQ(records[0]["object"], "Hero");
    EXPECT_EQ(records[1]["trigger"], "Hit");
    EXPECT_EQ(records[2]["op"], "Play");
    EXPECT_EQ(records[2]["layer"], 0);
}

TEST_F(AnimatorTest, BoneLookupIsEmptyOnceTheBoneIsDestroyed) {
    GameObject* head = world.CreateGameObject("mixamorig:Head", &hero->transform());
    animator->SetBone("Head", &head->transform());
    EXPECT_EQ(animator->GetBoneTransform("Head"), &head->transform());
    EXPECT_EQ(animator->GetBoneTransform("Hips"), nullptr);
    world.Destroy(head);
    // The lookup is checked after a step that follows Destroy. It must then give null, as for the
    // unmapped "Hips", and not a pointer to a transform that is gone.
    world.Step(kFrame);
    EXPECT_EQ(animator->GetBoneTransform("Head"), nullptr);
}

}  // namespace
