// Where coins are laid: the first ring of road coins at the scene start, and
// the extra coin objects recycled by difficulty step, in a small scene with a
// runner placed by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/pickups/CoinInstancedRenderer.h"
#include "game/pickups/ExtraCoinManager.h"

namespace game::testing {
namespace {

using engine::Vec3;

// Builds a bare scene without the game around it, so each test decides where the runner stands and
// how many coin objects exist.
class CoinLayoutTest : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 120.0;

    void SetUp() override {
        engine::Log::SetStderr(false);
        engine::Operations::Clear();
        // A fixed seed makes the random layout repeat from run to run; the tests still check
        // ranges, not exact draws.
        engine::Random::InitState(5);
        sink = engine::Log::AddSink([this](engine::LogLevel, std::string_view text) { logs.emplace_back(text); });
    }
    void TearDown() override {
        // The sink writes into logs through this fixture. Members are destroyed in reverse order,
        // logs before world, so the sink must go first or a line logged while the world is torn
        // down would reach a dead vector.
        engine::Log::RemoveSink(sink);
        engine::Operations::Clear();
    }
    // A runner at runnerZ and extra coin groups of the given sizes, every coin at z 0.
    void Build(float runnerZ, std::vector<int> groupSizes) {
        // The runner and coin groups are wired up inside the build, before any step runs, so the
        // components find them when they start. A test may call Build again; the pointers then
        // refer to the new objects.
        world.BuildScene("coins", [&](engine::World& w) {
            runner = w.CreateGameObject("Player");
            runner->transform().SetPosition(Vec3(0.f, 0.f, runnerZ));
            road = w.CreateGameObject("RoadCoins")->AddComponent<CoinInstancedRenderer>();
            road->player = &runner->transform();
            manager = w.CreateGameObject("ExtraCoins")->AddComponent<ExtraCoinManager>();
            manager->playerPosition = &runner->transform();
            for (int size : groupSizes) {
                engine::GameObject* group = w.CreateGameObject("Group", &manager->transform());
                manager->coinGroups.emplace_back(&group->transform());
                for (int i = 0; i < size; ++i) w.CreateGameObject("Coin", &group->transform());
            }
        });
        // One step lets the components start: after it the road ring is laid and the manager's
        // coins list is filled. Timing tests must count this step as well.
        world.Step(kDt);
    }
    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        for (const auto& coin : manager->coins) shown.push_back(coin->activeSelf());
        return shown;
    }

    engine::World world;
    engine::GameObject* runner = nullptr;
    CoinInstancedRenderer* road = nullptr;
    ExtraCoinManager* manager = nullptr;
    int sink = 0;
    std::vector<std::string> logs;
};

TEST_F(CoinLayoutTest, FirstRingStartsFiveAheadRightOfCentreWithJitteredSpacing) {
    Build(100.f, {});
    ASSERT_EQ(road->coinPositions.size(), 15u);
    EXPECT_FLOAT_EQ(road->coinPositions[0].z, 105.f);
    for (size_t i = 0; i < road->coinPositions.size(); ++i) {
        const Vec3& p = road->coinPositions[i];
        EXPECT_GE(p.x, 0.f);
        EXPECT_LE(p.x, 2.f);
        EXPECT_GE(p.y, 1.5f);
        EXPECT_LE(p.y, 4.f);
        // The last coin has no successor, so its gap is measured to lastZPos, the place reserved
        // for the next coin. With 15 gaps of 2 to 22 from 105, that mark lies between 135 and 435.
        const float next = i + 1 < road->coinPositions.size() ? road->coinPositions[i + 1].z : road->lastZPos;
        EXPECT_GE(next - p.z, 2.f - 1e-3f) << i;
        EXPECT_LE(next - p.z, 22.f + 1e-3f) << i;
    }
    EXPECT_EQ(road->coinPositions.capacity(), 15u) << "the ring never grows";
}

TEST_F(CoinLayoutTest, SweepRecyclesTheCurrentStepsFourAndHidesTheRest) {
    // At 1000 the runner is below the first difficulty threshold, so the sweep stays on step 1,
    // which owns indices 0 to 3 of the flattened coin list.
    Build(1000.f, {4, 4, 4, 4});
    ASSERT_EQ(manager->coins.size(), 16u);
    manager->Sweep();
    float last = 0.f;
    for (int i = 0; i < 16; ++i) {
        engine::GameObject& coin = *manager->coins[static_cast<size_t>(i)];
        EXPECT_EQ(coin.activeSelf(), i < 4) << i;
        if (i >= 4) continue;
        const Vec3 p = coin.transform().position();
        EXPECT_GE(p.z, 1060.f) << i;
        EXPECT_GE(p.z, last) << "each laid at or beyond the one before";
        EXPECT_GE(p.x, -4.f);
        EXPECT_LE(p.x, 4.f);
        EXPECT_GE(p.y, 1.5f);
        EXPECT_LE(p.y, 5.f);
        last = p.z;
    }
    // spawnMark ends on the farthest coin laid.
    EXPECT_FLOAT_EQ(manager->spawnMark, last);
}

// Step d covers indices 4(d-1) to 4d-1. With six objects, step 2 wants 4 to 7 and finds only 4 and
// 5, while step 3 wants 8 to 11 and finds none, so everything is hidden.
TEST_F(CoinLayoutTest, AStepWithFewerThanFourObjectsRecyclesOnlyThoseThatExist) {
    const struct {
        int difficulty;
        std::vector<bool> shown;
    } cases[] = {
        {2, {false, false, false, false, true, true}},
        {3, {false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        Build(1000.f, {4, 2});
        manager->difficulty = c.difficulty;
        // Puts every coin 1000 behind the runner, whatever the step inside Build did to it.
        for (auto& coin : manager->coins) coin->transform().SetPosition(Vec3(0.f));
        manager->Sweep();
        EXPECT_EQ(Shown(), c.shown) << "difficulty " << c.difficulty;
    }
}

TEST_F(CoinLayoutTest, DifficultyRisesOneStepPerSweepAndTheFirstSweepWaitsOneSecond) {
    Build(11000.f, {4, 4, 4, 4});
    // With the step in Build this makes 119 steps, about 0.992 s; the two further down bring it to
    // 121, about 1.008 s, so the first sweep falls between the two checks.
    for (int f = 0; f < 118; ++f) world.Step(kDt);
    EXPECT_EQ(manager->difficulty, 1) << "no sweep before 1 s";
    // Index 8 belongs to step 3, so it would be hidden had a sweep already run.
    EXPECT_TRUE(Shown()[8]);
    for (int f = 0; f < 2; ++f) world.Step(kDt);
    // The runner is already past all three thresholds, yet one sweep moves difficulty by a single
    // step.
    EXPECT_EQ(manager->difficulty, 2);
    for (int s = 0; s < 3; ++s)
        for (int f = 0; f < 120; ++f) world.Step(kDt);
    EXPECT_EQ(manager->difficulty, 4) << "three sweeps from step 1 to step 4, then it stays";
    // Counted before the direct sweeps below, which raise difficulty again and could add lines.
    // Three rises, 1 to 4, give three lines; a sweep that changes nothing logs none.
    int logged = 0;
    for (const auto& line : logs) logged += line.rfind("Extra coins: difficulty", 0) == 0 ? 1 : 0;
    EXPECT_EQ(logged, 3);

    // The thresholds are strict: exactly 3000, 6000 or 10000 keeps the step, and anything beyond
    // raises it. The world is not stepped here, so only the direct Sweep call can change
    // difficulty.
    const struct {
        float z;
        int from, to;
    } edges[] = {{3000.f, 1, 1}, {3000.5f, 1, 2}, {6000.f, 2, 2}, {6000.5f, 2, 3}, {10000.f, 3, 3}, {10001.f, 3, 4}};
    for (const auto& e : edges) {
        runner->transform().SetPosition(Vec3(0.f, 0.f, e.z));
        manager->difficulty = e.from;
        manager->Sweep();
        EXPECT_EQ(manager->difficulty, e.to) << "runner at " << e.z;
    }
}

}  // namespace
}  // namespace game::testing
