// The run's distance and checkpoints: the ladder at every band edge, the
// HUD texts, the checkpoint gate and its crossing, the progress bar and the
// continue price.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "game/progress/GameOverCal.h"
#include "game/progress/MoveCheckpoint.h"
#include "game/progress/PlayerProgressUI.h"
#include "game/progress/PointInfo.h"
#include "game/run/PlayerInfo.h"
#include "game/run/RefHolder.h"
#include "game/ui/UIManager.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {
namespace {

// Tests of the distance ladder, its texts, the checkpoint gate, the progress bar and the continue
// price. The ladder tests use a bare PointInfo with no scene. The fixture tests build the whole
// game, run one frame and then look up the scene's objects. They mostly move the runner by writing
// its z, step frames so that the score and displays follow, and read the results back. Log lines
// are collected for the whole test, so a logged message can serve as a result too.
class ProgressTest : public RunCoreTest {
protected:
    void SetUp() override {
        RunCoreTest::SetUp();
        // Added before BuildGame so that lines logged while the scene is built are kept as well.
        // The lambda holds this, which is why TearDown has to remove the sink before the fixture
        // goes away.
        sink = engine::Log::AddSink([this](engine::LogLevel, std::string_view text) { logs.emplace_back(text); });
        BuildGame();
        Step();
        points = PointInfo::Instance();
        ASSERT_NE(points, nullptr);
        player = RefHolder::Instance()->thePlayer.get();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(UIManager::Instance(), nullptr);
        // The null test turns a missing gate object into the failed assertion below instead of a
        // crash inside SetUp.
        gate = UIManager::Instance()->checkpoint ? UIManager::Instance()->checkpoint->GetComponent<MoveCheckpoint>()
                                                 : nullptr;
        ASSERT_NE(gate, nullptr) << "the shell holds the checkpoint gate";
    }
    void TearDown() override {
        engine::Log::RemoveSink(sink);
        RunCoreTest::TearDown();
    }
    // Only z changes; x and y stay as the scene has them. The score and the texts do not follow
    // until the next Step.
    void PlaceRunner(float z) {
        engine::Vec3 p = player->transform().position();
        p.z = z;
        player->transform().SetPosition(p);
    }
    bool Logged(const std::string& text) const {
        // Compares whole lines, never parts of them, and logs is not cleared during a test, so
        // true means the line was written at some time since SetUp.
        for (const auto& line : logs)
            if (line == text) return true;
        return false;
    }

    int sink = 0;
    std::vector<std::string> logs;
    // Borrowed from the running scene and not owned here; they are looked up afresh for each test.
    PointInfo* points = nullptr;
    MoveCheckpoint* gate = nullptr;
    engine::GameObject* player = nullptr;
};

// The cases fix the spacing of the ladder: 2,500 up to 50,000, then 3,750 to 125,000, 5,000 to
// 200,000, 6,250 to 325,000, 7,500 to 505,000, 10,000 to 1,005,000 and 15,000 beyond. A best of
// 1,234,567 is 229,567 past the last bound, which holds 15 whole steps, so the offset is 1,005,000
// + 225,000 = 1,230,000.
TEST(CheckpointLadder, StartOffsetIsTheLadderPointAtOrBelowTheBest) {
    const struct {
        int best;
        int offset;
    } cases[] = {
        {0, 0},           {2499, 0},          {2500, 2500},       {7400, 5000},       {50000, 50000},
        {53749, 50000},   {53750, 53750},     {124999, 121250},   {125000, 125000},   {129999, 125000},
        {130000, 130000}, {200000, 200000},   {206249, 200000},   {206250, 206250},   {325000, 325000},
        {332499, 325000}, {332500, 332500},   {505000, 505000},   {514999, 505000},   {515000, 515000},
        {1005000, 1005000}, {1019999, 1005000}, {1020000, 1020000}, {1234567, 1230000},
    };
    PointInfo points;
    for (const auto& c : cases) {
        // One object serves all cases, so innitPoint has to replace addingPoint; adding to the old
        // value would fail from the second ladder step on.
        points.innitPoint(c.best);
        EXPECT_EQ(points.addingPoint, c.offset) << "best " << c.best;
    }
}

// The result is the first ladder point strictly above the score, less the offset. A score of
// exactly 2,500 therefore gives 5,000, and 2,000,000 gives 1,005,000 + 67 × 15,000 = 2,010,000.
TEST(CheckpointLadder, NextCheckpointIsTheLadderPointAboveAsATrackPosition) {
    const struct {
        float score;
        int offset;
        int next;
    } cases[] = {
        {0.f, 0, 2500},            // a new player's first gate
        {2499.f, 0, 2500},         {2500.f, 0, 5000},
        {50000.f, 0, 52500},       // the band's upper bound still steps by its own band
        {51000.f, 0, 53750},       {125000.f, 0, 128750},   {126000.f, 0, 130000},
        {200000.f, 0, 205000},     {325000.f, 0, 331250},   {505000.f, 0, 512500},
        {1005000.f, 0, 1015000},   {1005001.f, 0, 1020000}, // above the last bound: 15,000 apart
        {2000000.f, 0, 2010000},
        {7400.f, 5000, 2500},      // best 7,400: the ladder point 7,500 lies 2,500 along the track
        {8500.f, 5000, 5000},      // 1,000 beyond the crossing at 7,500: the next is 10,000
    };
    PointInfo points;
    for (const auto& c : cases) {
        // Written directly, without innitPoint, so that a case can pair a score with whatever
        // offset it needs.
        points.addingPoint = c.offset;
        EXPECT_EQ(points.GetNextCheckpoint(c.score), c.next) << "score " << c.score << " offset " << c.offset;
    }
}

TEST_F(ProgressTest, InnitPointAndNextCheckpointLogTheirResults) {
    points->innitPoint(7400);
    EXPECT_TRUE(Logged("🏁 HighScore: 7400, Add: 5000 Points"));
    EXPECT_EQ(points->GetNextCheckpoint(8500.f), 5000);
    // Logged wants the whole line, so the "Add: 5000 Points" message above cannot satisfy this;
    // GetNextCheckpoint has to log the bare number itself.
    EXPECT_TRUE(Logged("5000"));
}

// Halves go to the even neighbour: 2.5 shows 2 while 3.5 shows 4. The offset is added before
// rounding, so 2.4 + 5,000 shows 5002.
TEST_F(ProgressTest, TextsShowCoinsLivesAndTheDistanceRoundedHalfToEven) {
    const struct {
        float z;
        int offset;
        int coins;
        const char* distance;
    } cases[] = {
        {2.5f, 0, 0, "Distance: 2 M."},
        {3.5f, 0, 7, "Distance: 4 M."},
        {2.4f, 5000, 12, "Distance: 5002 M."},
        {0.f, 0, 3, "Distance: 0 M."},
    };
    for (const auto& c : cases) {
        PlaceRunner(c.z);
        points->addingPoint = c.offset;
        // The coin count is static and outlives a single PointInfo, so each case sets its own
        // value.
        PointInfo::coinCount = c.coins;
        Step();
        EXPECT_FLOAT_EQ(points->totalScore, c.z + static_cast<float>(c.offset));
        EXPECT_EQ(points->pointDisplay->text(), c.distance);
        EXPECT_EQ(points->coinDisplay->text(), "Coin : " + std::to_string(c.coins));
        EXPECT_EQ(points->heartDisplay->text(), std::to_string(points->playerInfo->life));
    }
}

TEST_F(ProgressTest, GateIsPlacedAheadAndCrossingItMovesItToTheNextPoint) {
    points->innitPoint(7400);
    PlaceRunner(0.f);
    // This frame brings the score to 0 + 5,000 before the gate reads it. The next ladder point is
    // then 7,500, which lies at 2,500 on the track.
    Step();
    // Sounds are counted relative to this value, because the scene may already have played some.
    const int victories = SoundPlays("victory");
    gate->setNewCheckPoint();
    EXPECT_FLOAT_EQ(gate->nextCheckpoint, 2500.f);
    EXPECT_FLOAT_EQ(gate->transform().position().z, 2500.f);
    EXPECT_EQ(SoundPlays("victory"), victories + 1);
    EXPECT_TRUE(Logged("SET NEW CHECKPOINTS!!!(0.00, 0.00, 2500.00)"));
    // Placing the gate also sets the bar: it starts at the runner's z and its length is the way to
    // the gate.
    PlayerProgressUI* bar = PlayerProgressUI::Instance();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->startZ, 0.f);
    EXPECT_FLOAT_EQ(bar->totalDistance, 2500.f);

    // Short of the gate nothing happens.
    PlaceRunner(2490.f);
    Step(4);
    EXPECT_FLOAT_EQ(gate->nextCheckpoint, 2500.f);
    // The banner is still closed, so neither placing the gate by hand nor coming within 10 of it
    // opens the banner.
    EXPECT_FALSE(UIManager::Instance()->checkPointPannel->activeSelf());

    PlaceRunner(2500.f);
    Step(4);
    EXPECT_FLOAT_EQ(gate->nextCheckpoint, 5000.f) << "score about 7,500: the next ladder point is 10,000";
    EXPECT_FLOAT_EQ(gate->transform().position().z, 5000.f);
    EXPECT_TRUE(UIManager::Instance()->checkPointPannel->activeSelf()) << "the checkpoint banner shows";
    EXPECT_NE(player->transform().Find("FireWork(Clone)"), nullptr) << "a firework goes off on the runner";
    // The bar starts again from the gate just crossed: 5,000 − 2,500 leaves a new length of 2,500.
    EXPECT_FLOAT_EQ(bar->startZ, 2500.f);
    EXPECT_FLOAT_EQ(bar->totalDistance, 2500.f);
}

// The value is the way run since startZ divided by the length, held between 0 and 1: 1,250 / 2,500
// is 0.5, and 3,000 / 2,500 would be 1.2 but shows 1. A zero length has to be caught before the
// division.
TEST_F(ProgressTest, ProgressBarRunsFromTheLastGateAndAZeroLengthShowsZero) {
    PlayerProgressUI* bar = PlayerProgressUI::Instance();
    ASSERT_NE(bar, nullptr);
    const struct {
        float startZ, totalDistance, runnerZ, value;
    } cases[] = {
        {0.f, 2500.f, 1250.f, 0.5f},  {0.f, 2500.f, 3000.f, 1.f},  // past the gate: full
        {100.f, 2500.f, 50.f, 0.f},                                  // behind the start: empty
        {2500.f, 0.f, 2500.f, 0.f},                                  // on the gate: no length, no NaN
        {2500.f, 0.f, 2600.f, 0.f},
    };
    for (const auto& c : cases) {
        bar->startZ = c.startZ;
        bar->totalDistance = c.totalDistance;
        PlaceRunner(c.runnerZ);
        Step();
        EXPECT_FLOAT_EQ(bar->progressSlider->value(), c.value) << "runner at " << c.runnerZ;
    }
}

// The price is 1 plus the whole hundred thousands in the score, so 99,999.9 still costs 1 and
// 250,000 costs 2 + 1 = 3.
TEST_F(ProgressTest, ContinuePriceIsOneMoreThanTheHundredThousandsRun) {
    const struct {
        float score;
        int price;
    } cases[] = {{0.f, 1}, {99999.9f, 1}, {100000.f, 2}, {199999.f, 2}, {250000.f, 3}};
    for (const auto& c : cases) EXPECT_EQ(GameOverCal::PriceFor(c.score), c.price) << c.score;

    engine::GameObject* panel = UIManager::Instance()->gameOverPanel.get();
    auto* price = panel->GetComponent<GameOverCal>();
    ASSERT_NE(price, nullptr);
    PlaceRunner(100000.f);
    // Needed so that the score has caught up with the new position before the panel reads it.
    Step();
    // Switching off first makes the next call a real change to active, whatever state the panel
    // was in.
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_EQ(price->respawnAmount->text(), "x2") << "set each time the panel shows";
}

}  // namespace
}  // namespace game::testing
