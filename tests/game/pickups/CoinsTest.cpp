// Road coins and the magnet in the game scene: value tiers at their strict
// edges, the magnet's reach and the frame of collection, passed coins, wing
// flight, the one instanced draw, extra coins on contact and the run
// context's magnet timer.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "game/pickups/CoinInstancedRenderer.h"
#include "game/pickups/CollectableRotate.h"
#include "game/progress/FinishTrigger.h"
#include "game/progress/PointInfo.h"
#include "game/progress/music.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {
namespace {

using engine::Vec3;

// Each case starts from the same quiet state: runner at the origin, the fifteen coins at z 1000,
// 1012 and on to 1168, no magnet and a coin count of 0. A case then moves just the coins it is
// about, so a change in the count can be traced to them.
class CoinsTest : public RunCoreTest {
protected:
    // The lookups come after BuildGame and one Step because they search the built scene. A failed
    // ASSERT here makes gtest skip the test body, so the cases use these pointers without testing
    // them again.
    void SetUp() override {
        RunCoreTest::SetUp();
        BuildGame();
        Step();
        coins = world.FindObjectOfType<CoinInstancedRenderer>();
        ASSERT_NE(coins, nullptr);
        ASSERT_EQ(coins->coinPositions.size(), 15u);
        record = FinishTrigger::Instance();
        ASSERT_NE(record, nullptr);
        player = RefHolder::Instance()->thePlayer.get();
        ASSERT_NE(player, nullptr);
        player->transform().SetPosition(Vec3(0.f, 0.f, 0.f));
        // Every road coin far ahead except the ones a case puts near the runner.
        for (size_t i = 0; i < coins->coinPositions.size(); ++i)
            coins->coinPositions[i] = Vec3(0.f, 2.f, 1000.f + 12.f * static_cast<float>(i));
        // Both values are static and outlive the scene, so building a new one is not relied on to
        // reset them.
        CollectableRotate::MagnetEnable = false;
        PointInfo::coinCount = 0;
    }
    // The magnet flag is cleared again here because a static left on would carry over into
    // whatever test runs next in the same process.
    void TearDown() override {
        CollectableRotate::MagnetEnable = false;
        RunCoreTest::TearDown();
    }

    CoinInstancedRenderer* coins = nullptr;
    FinishTrigger* record = nullptr;
    engine::GameObject* player = nullptr;
};

// coinPointer and MaterialAt are called directly with a z, so no coin has to be moved or
// collected. Each upper edge belongs to the lower tier: 2500 still pays 1 and 2500.1 pays 2.
TEST_F(CoinsTest, ValueAndTierFollowTheRunnersZAtStrictEdges) {
    const struct {
        float z;
        int value;
        // Pointers to members let a row name which counter and which material it expects;
        // record->*c.counter then reads that one field.
        int FinishTrigger::*counter;
        const engine::MaterialPtr CoinInstancedRenderer::*look;
    } cases[] = {
        {0.f, 1, &FinishTrigger::coinGreen, &CoinInstancedRenderer::coinMaterial},
        {2500.f, 1, &FinishTrigger::coinGreen, &CoinInstancedRenderer::coinMaterial},
        {2500.1f, 2, &FinishTrigger::coinYellow, &CoinInstancedRenderer::coinMaterial2},
        {5000.f, 2, &FinishTrigger::coinYellow, &CoinInstancedRenderer::coinMaterial2},
        {5000.5f, 3, &FinishTrigger::coinRed, &CoinInstancedRenderer::coinMaterial3},
        {8000.f, 3, &FinishTrigger::coinRed, &CoinInstancedRenderer::coinMaterial3},
        {8000.5f, 5, &FinishTrigger::coinWhite, &CoinInstancedRenderer::coinMaterial4},
    };
    for (const auto& c : cases) {
        // The record keeps adding up across the rows, so each row compares differences. coinEnd
        // grows by the coin's value while coinRun grows by one per coin: at z 8000.5 they rise by
        // 5 and by 1.
        const int before = PointInfo::coinCount, counted = record->*c.counter, end = record->coinEnd,
                  run = record->coinRun;
        coins->coinPointer(c.z);
        EXPECT_EQ(PointInfo::coinCount - before, c.value) << "z " << c.z;
        EXPECT_EQ(record->*c.counter - counted, 1) << "z " << c.z;
        EXPECT_EQ(record->coinEnd - end, c.value) << "z " << c.z;
        EXPECT_EQ(record->coinRun - run, 1) << "z " << c.z;
        EXPECT_EQ(coins->MaterialAt(c.z), coins->*c.look) << "z " << c.z;
    }
    // Seven calls with one count each: 2 green, 2 yellow, 2 red and 1 white. A call that also
    // raised a second tier's counter would pass its own row but push this sum past 7.
    EXPECT_EQ(record->coinGreen + record->coinYellow + record->coinRed + record->coinWhite, 7);
}

// A frame is 1/120 s, so a pull of 100 units a second moves a coin about 0.83 per frame. The exact
// frame is tested, which fixes both the pull speed and the collecting distance.
TEST_F(CoinsTest, MagnetPullsWithinTenAndCollectsInTheFrameTheCoinComesWithinReach) {
    const struct {
        float distance;
        bool magnet;
        int collectFrame;  // 0: not pulled, not collected
    } cases[] = {
        {9.9f, true, 10},  // 9.9 - 10 * 100/120 < 2.2, after nine frames it is still 2.4 away
        {10.f, true, 0},   // the reach is strict
        {9.9f, false, 0},  // no magnet, no pull
        {2.1f, false, 1},  // within reach without the magnet
    };
    for (const auto& c : cases) {
        // The rows share one scene, so the count is zeroed and the other totals are marked anew
        // for each row.
        PointInfo::coinCount = 0;
        const int accumulated = record->coinRun;
        const float summary = music::Instanace()->summary;
        const int sounds = SoundPlays("coinFx");
        const float front = coins->lastZPos;
        CollectableRotate::MagnetEnable = c.magnet;
        coins->coinPositions[0] = Vec3(0.f, 0.f, c.distance);
        // Rows that expect nothing run 12 frames. At 0.83 a frame that is 10 units, enough for a
        // coin wrongly pulled from 10 away to arrive and be noticed.
        const int frames = c.collectFrame ? c.collectFrame : 12;
        for (int f = 1; f <= frames; ++f) {
            Step();
            const bool collected = PointInfo::coinCount == 1;
            // The comparison works both ways: for 9.9 it demands no coin in frames 1 to 9 and one
            // in frame 10. With collectFrame 0 it is false for every f, since f starts at 1.
            EXPECT_EQ(collected, f == c.collectFrame) << "distance " << c.distance << " frame " << f;
        }
        if (c.collectFrame) {
            EXPECT_EQ(SoundPlays("coinFx"), sounds + 1);
            EXPECT_EQ(record->coinRun, accumulated + 1);
            EXPECT_GT(music::Instanace()->summary, summary) << "the coin accumulator counts it";
            // A collected coin keeps its slot in the list and takes the z that lastZPos held
            // before the collection.
            EXPECT_FLOAT_EQ(coins->coinPositions[0].z, front) << "laid again at the front";
        } else {
            EXPECT_FLOAT_EQ(coins->coinPositions[0].z, c.distance) << "not pulled";
            EXPECT_EQ(SoundPlays("coinFx"), sounds);
        }
    }
}

// The runner stands at z 0, so the two coins are 6 and 4.9 behind. Their x of 4 keeps them outside
// the collecting distance, so only the passing rule can act on them.
TEST_F(CoinsTest, PassedCoinIsLaidAgainAtTheFrontSilently) {
    coins->coinPositions[0] = Vec3(4.f, 2.f, -6.f);   // more than 5 behind
    coins->coinPositions[1] = Vec3(4.f, 2.f, -4.9f);  // not yet
    const float front = coins->lastZPos;
    const int sounds = SoundPlays("coinFx");
    Step();
    EXPECT_FLOAT_EQ(coins->coinPositions[0].z, front);
    // The front advances by a single spacing, which shows that one coin was laid again and not
    // both.
    EXPECT_FLOAT_EQ(coins->lastZPos, front + coins->coinSpacing);
    // The new x and y are checked by range and not by value: x within 5 of the middle, y from 1.5
    // to 3.
    EXPECT_GE(coins->coinPositions[0].x, -5.f);
    EXPECT_LE(coins->coinPositions[0].x, 5.f);
    EXPECT_GE(coins->coinPositions[0].y, 1.5f);
    EXPECT_LE(coins->coinPositions[0].y, 3.f);
    EXPECT_FLOAT_EQ(coins->coinPositions[1].z, -4.9f);
    EXPECT_EQ(PointInfo::coinCount, 0);
    EXPECT_EQ(record->coinRun, 0);
    EXPECT_EQ(SoundPlays("coinFx"), sounds);
}

TEST_F(CoinsTest, AllRoadCoinsAreOneInstancedDrawInTheRunnersBandLook) {
    // At 2600 the runner is in the second tier, and the coins at 1000 to 1168 are all far more
    // than 5 behind.
    player->transform().SetPosition(Vec3(0.f, 0.f, 2600.f));
    // The front has to be moved as well: from its old value the coins could be laid behind the
    // runner again.
    coins->lastZPos = 2700.f;
    Step();  // every coin is behind now: laid again ahead, none drawn this frame
    EXPECT_TRUE(world.GetSystem<engine::RenderSystem>().instancedDraws().empty());
    Step();
    const auto& render = world.GetSystem<engine::RenderSystem>();
    // This is an ASSERT because the next line reads element 0.
    ASSERT_EQ(render.instancedDraws().size(), 1u);
    const engine::InstancedDraw& draw = render.instancedDraws()[0];
    EXPECT_EQ(draw.count, 15);
    EXPECT_EQ(draw.material, coins->coinMaterial2);
    EXPECT_EQ(draw.mesh, coins->coinMesh);
    // The placement: the coin's position, the common spin, scale 0.6 across and 0.4 deep.
    const engine::Mat4& m = render.instanceMatrices()[static_cast<size_t>(draw.firstMatrix)];
    // Column 3 of the matrix holds the position. The lengths of the first three columns give the
    // scale whatever the spin angle is, because a rotation does not change them.
    EXPECT_FLOAT_EQ(m[3].z, coins->coinPositions[0].z);
    EXPECT_NEAR(glm::length(Vec3(m[0])), 0.6f, 1e-5f);
    EXPECT_NEAR(glm::length(Vec3(m[1])), 0.6f, 1e-5f);
    EXPECT_NEAR(glm::length(Vec3(m[2])), 0.4f, 1e-5f);
}

// Road coins rise at 100 units a second and extra coins at 90, both stopping at 15. After 6 frames
// the road coin is at 2 + 5 = 7; after 30 it would be at 27 without the stop.
TEST_F(CoinsTest, WingFlightLiftsCoinsToTheFlightHeight) {
    auto* movement = player->GetComponent<PlayerMovement>();
    ASSERT_NE(movement, nullptr);
    auto* extra = world.FindObjectOfType<CollectableRotate>();
    ASSERT_NE(extra, nullptr);
    const Vec3 extraStart = extra->transform().position();
    coins->coinPositions[0] = Vec3(1.f, 2.f, 100.f);
    movement->useWing = true;
    Step(6);  // 0.05 s
    EXPECT_NEAR(coins->coinPositions[0].y, 2.f + 100.f * 0.05f, 1e-3f);
    EXPECT_NEAR(extra->transform().position().y, extraStart.y + 90.f * 0.05f, 1e-3f);
    EXPECT_FLOAT_EQ(coins->coinPositions[0].z, 100.f);
    Step(24);
    EXPECT_FLOAT_EQ(coins->coinPositions[0].y, 15.f);
    EXPECT_FLOAT_EQ(extra->transform().position().y, 15.f);

    // A flying runner collects it up there.
    player->transform().SetPosition(Vec3(1.f, 15.f, 99.f));
    // The coin is at (1, 15, 100) and the runner at (1, 15, 99), so the distance is 1 and one
    // frame is enough. Without the lift the coin would be 13 lower and out of reach.
    Step();
    EXPECT_EQ(PointInfo::coinCount, 1);
    movement->useWing = false;
}

// The two steps before the move show that the coin stays visible while untouched. Afterwards the
// shared coin count and the sound change, but the record's counters stay at 0, unlike with a road
// coin.
TEST_F(CoinsTest, ExtraCoinOnContactAddsOneAndHidesWithoutRecordCounters) {
    auto* extra = world.FindObjectOfType<CollectableRotate>();
    ASSERT_NE(extra, nullptr);
    const int sounds = SoundPlays("coinFx");
    Step(2);
    EXPECT_TRUE(extra->gameObject().activeSelf());
    player->transform().SetPosition(extra->transform().position() - Vec3(0.f, 1.f, 0.f));
    Step(4);
    EXPECT_FALSE(extra->gameObject().activeSelf());
    EXPECT_EQ(PointInfo::coinCount, 1);
    EXPECT_EQ(SoundPlays("coinFx"), sounds + 1);
    EXPECT_EQ(record->coinRun, 0);
    EXPECT_EQ(record->coinEnd, 0);
    EXPECT_EQ(record->coinGreen, 0);
}

// Here the edge is included: at exactly 15 the coin is pulled, while a road coin at exactly 10 is
// not. One frame at 90 units a second moves it 0.75.
TEST_F(CoinsTest, MagnetPullsExtraCoinsWithinFifteen) {
    auto* extra = world.FindObjectOfType<CollectableRotate>();
    ASSERT_NE(extra, nullptr);
    const Vec3 at = extra->transform().position();
    player->transform().SetPosition(at - Vec3(0.f, 0.f, 15.f));
    CollectableRotate::MagnetEnable = true;
    Step();
    EXPECT_NEAR(extra->transform().position().z, at.z - 90.f / 120.f, 1e-3f);
    // The distance is measured from the coin's new place, since the first pull has already moved
    // it.
    player->transform().SetPosition(extra->transform().position() - Vec3(0.f, 0.f, 15.1f));
    const Vec3 held = extra->transform().position();
    Step();
    EXPECT_FLOAT_EQ(extra->transform().position().z, held.z) << "beyond the reach it stays";
}

// The timer runs 10 s: the flag is still on at 9.9 and off at 10.0. The second half sets the flag
// without a timer, so only the scene load and the frame after it can clear it.
TEST_F(CoinsTest, MagnetTimerAndANewSceneClearTheFlag) {
    CollectableRotate::MagnetEnable = true;
    RefHolder::Instance()->StartMagnetTimer();
    StepSeconds(9.9);
    EXPECT_TRUE(CollectableRotate::MagnetEnable);
    StepSeconds(0.1);
    EXPECT_FALSE(CollectableRotate::MagnetEnable);

    CollectableRotate::MagnetEnable = true;
    world.LoadSceneNow(1);
    Step();
    EXPECT_FALSE(CollectableRotate::MagnetEnable) << "extra coins clear a flag left on before the reload";
}

}  // namespace
}  // namespace game::testing
