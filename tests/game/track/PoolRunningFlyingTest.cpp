// The running and flying pools: their set-ups, placement rules, 1 s and 2 s
// loops, the hold while obstacles are off, and their clears.
#include <algorithm>
#include <cmath>

#include "game/track/FlyingObstacles.h"
#include "game/track/RunningObstacle.h"
#include "tests/game/track/PoolFixture.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vec3;

// Both pools stand in one scene with the runner at z 0, but neither has its Init method called
// here, so a test can set the game state and the runner's place before a pool's first pass.
class PoolRunningFlyingTest : public PoolTest {
protected:
    // The base SetUp comes first because it clears preferences and operations and seeds the random
    // source. Build makes the runner before it calls the lambda, so the pools can take the pointer
    // there.
    void SetUp() override {
        PoolTest::SetUp();
        Build([this](engine::World& w) {
            running = w.CreateGameObject("RunningObstacle")->AddComponent<RunningObstacle>();
            running->player = runner;
            // Each template name ends in its biome index, so the name of a copy tells which biome
            // it was made for.
            for (int biome = 0; biome < 3; ++biome)
                running->R_obstalces.push_back(PoolTemplate("Runner_" + std::to_string(biome), 2));
            flying = w.CreateGameObject("FlyingObstacles")->AddComponent<FlyingObstacles>();
            flying->player = runner;
            // The menu test looks at the names of the placed copies and accepts the first template
            // alone.
            flying->flying_obs = {PoolTemplate("Flier", 2), PoolTemplate("UnusedFlier", 2)};
        });
        RunnerAt(0.f);
    }

    // Compares addresses and does not dereference go, so the answer depends on list membership
    // alone.
    static bool Holds(const std::vector<ObstaclePool::Copy>& list, const GameObject* go) {
        return std::any_of(list.begin(), list.end(), [go](const auto& r) { return r.get() == go; });
    }

    RunningObstacle* running = nullptr;
    FlyingObstacles* flying = nullptr;
};

TEST_F(PoolRunningFlyingTest, RunningSetUpPlacesItsThreeCopiesFacingTheRunner) {
    EXPECT_EQ(running->maxActive, 6);
    RunnerAt(40.f);
    running->InitRunningObstacle(1);
    ASSERT_EQ(running->placedCount(), 3);
    EXPECT_EQ(running->pooledCount(), 0);
    EXPECT_TRUE(running->loopRunning());
    for (auto& placed : running->activeObstacles) {
        const Vec3 p = placed->transform().position();
        EXPECT_NE(placed->name().find("Runner_1"), std::string::npos);
        EXPECT_FLOAT_EQ(p.y, 0.5f);
        // Depth is measured from the runner: 40 + 90 = 130 at the nearest and 40 + 150 = 190 at
        // the farthest.
        EXPECT_GE(p.z, 130.f);
        EXPECT_LE(p.z, 190.f);
        EXPECT_NEAR(placed->transform().forward().z, -1.f, 1e-5f);
    }
}

TEST_F(PoolRunningFlyingTest, ASidewaysDrawNearThePreviousPlacementIsDrawnAgainAtMostTenTimes) {
    struct Case {
        float markX;
        std::vector<float> xs;  // drawn sideways places, in order
        float expected;
    };
    // One first draw and ten more, all too near a mark of 0: the eleventh is kept although it is
    // only 0.4 away.
    const std::vector<float> eleven(11, 0.4f);
    for (const Case& c : {Case{0.f, {3.f}, 3.f}, Case{0.f, {0.5f, -1.49f, 1.5f}, 1.5f}, Case{0.f, eleven, 0.4f},
                          Case{2.f, {2.f, 3.49f, 0.51f, -4.f}, -4.f}}) {
        // Set-up places copies of its own and so moves markX, which is why the mark is written
        // after it. Emptying the active list and adding a single copy to the pool leaves SpawnNext
        // that copy to place.
        running->InitRunningObstacle(0);
        running->markX = c.markX;
        running->activeObstacles.clear();
        running->AddToPool(running->R_obstalces[0], 1);
        std::vector<double> script{0.0};
        // Undoes the mapping of a draw u to x = -6.5 + 12.5 u, which spans -6.5 to 6. For x = 3
        // the draw is 9.5 / 12.5 = 0.76.
        for (float x : c.xs) script.push_back((x + 6.5) / 12.5);
        script.push_back(0.5);  // depth: 30 of 60
        script.push_back(0.0);
        engine::Random::Script(script);
        running->SpawnNext();
        // An empty script shows that the expected number of draws was made; stopping early would
        // leave some over.
        EXPECT_EQ(engine::Random::ScriptLeft(), 0u);
        const Vec3 p = running->activeObstacles.back()->transform().position();
        EXPECT_NEAR(p.x, c.expected, 1e-4f);
        // The runner is at 0, so the depth is 90 plus half of 60.
        EXPECT_NEAR(p.z, 120.f, 1e-3f);
        // The accepted place becomes the mark that the next placement is compared with.
        EXPECT_NEAR(running->markX, c.expected, 1e-4f);
    }
}

TEST_F(PoolRunningFlyingTest, RunningCopiesAreTakenBackOnlyAtTheOneSecondPass) {
    SetState(GameState::Playing);
    running->InitRunningObstacle(0);  // its first pass runs now
    GameObject* first = running->activeObstacles[0].get();
    GameObject* second = running->activeObstacles[1].get();
    const float z = first->transform().position().z;
    // The first copy will be 16 behind the runner and this one 15, so the pair sits on both sides
    // of the limit.
    second->transform().SetPosition(Vec3(0.f, 0.5f, z + 1.f));  // exactly 15 behind below

    RunnerAt(z + 16.f);
    // 0.9 s is 108 frames and the next pass is due after 120; the further 18 frames below carry
    // the loop just over it.
    StepSeconds(0.9);
    EXPECT_TRUE(Holds(running->activeObstacles, first)) << "not before the next pass";
    StepSeconds(0.15);
    EXPECT_TRUE(Holds(running->activeObstacles, second)) << "15 behind stays";
    EXPECT_EQ(running->placedCount(), 3);
    EXPECT_GE(running->activeObstacles.back()->transform().position().z, z + 16.f + 90.f);
    // A copy taken back can be placed again in the same pass, so the first one may still be in the
    // list, but then far ahead of its old place.
    EXPECT_TRUE(!Holds(running->activeObstacles, first) || first->transform().position().z > z + 100.f);
}

TEST_F(PoolRunningFlyingTest, WhileObstaclesAreOffTheRunningPoolHoldsAndTheFlyingPoolGoesOn) {
    SetState(GameState::Playing);
    running->InitRunningObstacle(0);
    flying->InitFlyingObstacle(0);
    ASSERT_EQ(flying->placedCount(), 3) << "first pass while Playing fills at once";
    ObstaclesOn(false);
    std::vector<GameObject*> runningBefore, flyingBefore;
    for (auto& r : running->activeObstacles) runningBefore.push_back(r.get());
    for (auto& r : flying->activeObstacles) flyingBefore.push_back(r.get());

    RunnerAt(1000.f);
    // Long enough for three 1 s passes of the running pool and one 2 s pass of the flying pool.
    // With the runner at 1000, each copy placed earlier is far behind, so only the hold can keep
    // the running ones.
    StepSeconds(3.1);
    for (GameObject* go : runningBefore) EXPECT_TRUE(Holds(running->activeObstacles, go));
    // Flying copies are placed at least 95 ahead of the runner, hence 1000 + 95.
    for (auto& r : flying->activeObstacles) EXPECT_GE(r->transform().position().z, 1095.f);

    ObstaclesOn(true);
    // One more second brings a running pass, which now replaces the held copies at least 90 ahead.
    StepSeconds(1.05);
    for (auto& r : running->activeObstacles) EXPECT_GE(r->transform().position().z, 1090.f);
}

TEST_F(PoolRunningFlyingTest, FlyingPoolSetUpInTheMenuPlacesNothingUntilTheRunStarts) {
    SetState(GameState::MainMenu);
    flying->InitFlyingObstacle(2);
    EXPECT_EQ(flying->maxActive, 3);
    // The copies exist already in the menu, but they wait in the pool.
    EXPECT_EQ(flying->pooledCount(), 3);
    StepSeconds(5.0);
    EXPECT_EQ(flying->placedCount(), 0);

    SetState(GameState::Playing);
    // Changing the state places nothing by itself; the loop has to come round and see it.
    EXPECT_EQ(flying->placedCount(), 0);
    // Outside a run the loop waits 1 s between passes, so the first placing comes within about a
    // second and not after two.
    StepSeconds(1.05);
    ASSERT_EQ(flying->placedCount(), 3);
    for (auto& placed : flying->activeObstacles) {
        const Vec3 p = placed->transform().position();
        EXPECT_NE(placed->name().find("Flier"), std::string::npos);
        EXPECT_EQ(placed->name().find("Unused"), std::string::npos);
        EXPECT_FLOAT_EQ(p.y, 15.f);
        EXPECT_GE(p.z, 95.f);
        EXPECT_LE(p.z, 155.f);
        EXPECT_NEAR(placed->transform().forward().z, -1.f, 1e-5f);
    }
}

TEST_F(PoolRunningFlyingTest, FlyingLoopReplacesEveryTwoSecondsInARunAndOnlyTakesBackEverySecondAfterIt) {
    SetState(GameState::Playing);
    flying->InitFlyingObstacle(0);
    GameObject* first = flying->activeObstacles[0].get();
    const float z = first->transform().position().z;
    // 26 behind is far enough for the flying pool to take a copy back at its next pass.
    RunnerAt(z + 26.f);
    StepSeconds(1.9);
    EXPECT_TRUE(Holds(flying->activeObstacles, first)) << "not before the 2 s pass";
    StepSeconds(0.15);
    EXPECT_EQ(flying->placedCount(), 3);
    EXPECT_GE(flying->activeObstacles.back()->transform().position().z, z + 26.f + 95.f);

    SetState(GameState::GameOver);
    StepSeconds(2.05);  // the pass due at 4 s sees GameOver and waits 1 s from then on
    // Picked after the wait, so the pass at 4 s is over and the next one, at 5 s, is the one that
    // takes this copy back.
    GameObject* last = flying->activeObstacles.back().get();
    RunnerAt(last->transform().position().z + 26.f);
    StepSeconds(1.05);
    EXPECT_FALSE(Holds(flying->activeObstacles, last));
    // The copy goes back to the pool and is not destroyed, so the pointer is still good here.
    EXPECT_TRUE(Holds(flying->inactivePool, last));
    EXPECT_LT(flying->placedCount(), 3) << "no replacement after game over";
}

TEST_F(PoolRunningFlyingTest, RunningClearExplodesAtEachClearedObstacle) {
    running->InitRunningObstacle(0);
    RunnerAt(50.f);
    // Two copies are set ahead of the runner at 50 and the third 10 behind it, which the clear
    // must leave alone.
    running->activeObstacles[0]->transform().SetPosition(Vec3(2.f, 0.5f, 60.f));
    running->activeObstacles[1]->transform().SetPosition(Vec3(-3.f, 0.5f, 70.f));
    running->activeObstacles[2]->transform().SetPosition(Vec3(0.f, 0.5f, 40.f));
    // The shared scene leaves this reference unset, so it is filled in before the operation is
    // called by name.
    RefHolder::Instance()->runningObstacle = running;
    std::string error;
    ASSERT_TRUE(engine::Operations::Call("RefHolder.ClearRunningObstacles", {5}, &error)) << error;
    const auto blasts = Effects("Explosion");
    ASSERT_EQ(blasts.size(), 2u);
    EXPECT_EQ(blasts[0], Vec3(2.f, 0.5f, 60.f));
    EXPECT_EQ(blasts[1], Vec3(-3.f, 0.5f, 70.f));
    EXPECT_TRUE(running->activeObstacles[2]->activeSelf());
}

TEST_F(PoolRunningFlyingTest, RunningBiomeChangeKeepsTheOldCopiesUntilPassed) {
    SetState(GameState::Playing);
    running->InitRunningObstacle(0);
    running->changeBiome(2);
    EXPECT_EQ(running->markedCount(), 3);
    EXPECT_EQ(running->pooledCount(), 3);
    // Refs turn false once their object is gone, which a raw pointer could not show. The old
    // copies are recorded here while they are still in the active list.
    std::vector<engine::Ref<GameObject>> old(running->activeObstacles.begin(), running->activeObstacles.end());
    // Puts every old copy far behind, so one pass destroys them all, where a copy of the current
    // biome would go back to the pool.
    RunnerAt(10000.f);
    StepSeconds(1.1);
    for (auto& r : old) EXPECT_FALSE(r);
    ASSERT_EQ(running->placedCount(), 3);
    for (auto& r : running->activeObstacles) EXPECT_NE(r->name().find("Runner_2"), std::string::npos);
    EXPECT_EQ(running->markedCount(), 0);
}

TEST_F(PoolRunningFlyingTest, ASecondSetUpStartsFromAnEmptyPoolWithOneLoop) {
    SetState(GameState::Playing);
    running->InitRunningObstacle(0);
    std::vector<engine::Ref<GameObject>> first(running->activeObstacles.begin(), running->activeObstacles.end());
    running->InitRunningObstacle(1);
    Step();
    for (auto& r : first) EXPECT_FALSE(r);
    EXPECT_EQ(running->placedCount(), 3);
    // Unlike a biome change, a new set-up leaves no old copies marked to be removed later.
    EXPECT_EQ(running->markedCount(), 0);
    // A loop left over from the first set-up would make this three. The flying pool was not set
    // up, so it adds none.
    EXPECT_EQ(world.liveRoutineCount(), 2u) << "the pool's one loop and the boss scheduler's";
}

}  // namespace
}  // namespace game::testing
