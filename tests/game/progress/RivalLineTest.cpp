// The rival line: the first rival ahead at run start with the rivals too
// close skipped, its place on the track less the checkpoint offset, and the
// crossing's fanfare, banner and move to the next rival ahead.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"
#include "game/profile/PlayerData.h"
#include "game/progress/LeaderboardLineController.h"
#include "game/progress/PointInfo.h"
#include "game/run/RefHolder.h"
#include "game/ui/UIManager.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {
namespace {

// Tests which rival the line stands for, where it stands and what happens when the runner passes
// it. Rows fills the leaderboard, best distance first, so an index in the list is the place less
// one. The first test sets the score by hand and calls InitStartingIndex directly, to examine the
// choice alone. The second moves the runner and steps frames, so that the crossing comes from the
// game's own update. Both read the captured log to tell the endings apart.
class RivalLineTest : public RunCoreTest {
protected:
    void SetUp() override {
        RunCoreTest::SetUp();
        BuildGame();
        Step();
        line = LeaderboardLineController::Instance();
        ASSERT_NE(line, nullptr);
        points = PointInfo::Instance();
        player = RefHolder::Instance()->thePlayer.get();
    }
    // No value means the leaderboard was never read, while an empty list means it was read and
    // holds nobody; the tests need both. The rows are stored in the order given, so callers must
    // pass the largest distance first.
    static void Rows(std::optional<std::vector<int>> distances) {
        if (!distances) {
            PlayerData::Instance()->leaderboardEntries.reset();
            return;
        }
        std::vector<LeaderboardEntry> rows;
        for (int d : *distances) rows.push_back({0, "P" + std::to_string(d), 1, d, "Tovik", {}});
        PlayerData::Instance()->leaderboardEntries = rows;
    }
    void PlaceRunner(float z) {
        engine::Vec3 p = player->transform().position();
        p.z = z;
        player->transform().SetPosition(p);
    }
    int Logged(const std::string& text) const {
        int n = 0;
        // Each comparison adds 0 or 1, so the result counts exact matches and a message logged
        // twice is noticed.
        for (const auto& l : log.lines()) n += l.text == text;
        return n;
    }
    float LineZ() const { return line->transform().position().z; }

    LeaderboardLineController* line = nullptr;
    PointInfo* points = nullptr;
    engine::GameObject* player = nullptr;
    // Starts capturing when the fixture is constructed, before SetUp builds the game, so a test
    // that counts messages exactly may need to clear it first.
    engine::LogCapture log;
};

// The rival chosen is the nearest one at least 100 ahead of the score. At 19,950 the rival at
// 20,000 is only 50 away, so the line goes to 30,000; at 19,900 the gap is exactly 100 and 20,000
// is kept. The track position is the rival's distance less the offset, with 0 as the lowest: 3,000
// − 5,000 becomes 0.
TEST_F(RivalLineTest, RunStartStandsForTheFirstRivalAheadOutsideTheMargin) {
    struct Case {
        const char* name;
        std::optional<std::vector<int>> rows;
        int offset;
        float run;
        int index;      // currentIndex afterwards
        float z;        // the line's track position (kNotMoved: where it stood)
        bool shown;
        const char* top;
    };
    // No case expects a chosen rival here, so finding the line still at this z shows that its
    // position was left alone.
    const float kNotMoved = -100.f;  // the line's scene position
    const std::vector<int> ladder{30000, 20000, 10000};
    const Case cases[] = {
        {"place 2 ahead", ladder, 0, 12000.f, 1, 20000.f, true, "-- TOP 2 --"},
        {"less the offset", ladder, 5000, 12000.f, 1, 15000.f, true, "-- TOP 2 --"},
        {"place 2 within 100: place 1", ladder, 0, 19950.f, 0, 30000.f, true, "-- TOP 1 --"},
        {"100 away is not within", ladder, 0, 19900.f, 1, 20000.f, true, "-- TOP 2 --"},
        {"the last row ahead", ladder, 0, 0.f, 2, 10000.f, true, "-- TOP 3 --"},
        {"at or below the offset: 0", std::vector<int>{3000}, 5000, 2000.f, 0, 0.f, true, "-- TOP 1 --"},
        {"everybody passed", ladder, 0, 30001.f, -1, kNotMoved, false, ""},
        {"only the leader close: hidden", ladder, 0, 29950.f, -1, kNotMoved, false, ""},
        {"no rows", std::vector<int>{}, 0, 0.f, -1, kNotMoved, true, ""},
        {"rows never read", std::nullopt, 0, 0.f, -1, kNotMoved, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases can leave the line hidden, moved or labelled, so all of that is put back
        // before the next one.
        line->gameObject().SetActive(true);
        line->currentIndex = -1;
        line->transform().SetPosition(engine::Vec3(0.f, -2.9f, kNotMoved));
        line->TOP->SetText("");
        log.Clear();
        Rows(c.rows);
        points->addingPoint = c.offset;
        // Written directly and with no Step afterwards, since a frame would work the score out
        // again from the runner's position.
        points->totalScore = c.run;
        line->InitStartingIndex();
        EXPECT_EQ(line->currentIndex, c.index);
        EXPECT_FLOAT_EQ(LineZ(), c.z);
        EXPECT_EQ(line->gameObject().activeSelf(), c.shown);
        EXPECT_EQ(line->TOP->text(), c.top);
        if (c.z != kNotMoved) {
            EXPECT_FLOAT_EQ(line->transform().position().y, line->yOffset);
        }
        // A list never read and an empty one are treated alike: one message, no index, and the
        // line stays visible.
        const bool noRows = !c.rows || c.rows->empty();
        EXPECT_EQ(Logged("❌ ไม่มีข้อมูล leaderboard"), noRows ? 1 : 0);
        // Two messages can announce that no rival is left. Their sum is tested, so a hidden line
        // must have logged exactly one of them, whichever it was.
        EXPECT_EQ(Logged("🎉 ผู้เล่นแซงทุกคนไปแล้ว ไม่มีเส้นให้แสดง") + Logged("🎉 ข้ามอันดับ TOP 1 แล้ว!"),
                  c.shown ? 0 : 1);
    }
    // The label shows the rival's full distance with thousands separators.
    Rows(std::vector<int>{1234567});
    points->totalScore = 0.f;
    line->gameObject().SetActive(true);
    line->InitStartingIndex();
    EXPECT_EQ(line->Distance->text(), "1,234,567 M.");
    // With a single row the only valid index is 0, so 1 must end in the warning.
    line->currentIndex = 1;
    log.Clear();
    line->MoveToCurrentIndex();
    EXPECT_EQ(Logged("⚠️ ไม่มีข้อมูลอันดับนี้ใน leaderboard"), 1) << "no such place";
}

TEST_F(RivalLineTest, RunningThroughTheLineShowsThePlaceTakenAndMovesOnUntilTheLeaderIsPassed) {
    Rows(std::vector<int>{30000, 20000, 10000});
    // 12,000 lies between the ladder points 10,000 and 12,500, and the lower one becomes the
    // offset. A runner at 2,000 thus has a score of 12,000, and the rival at 20,000 stands at
    // 10,000 on the track.
    points->innitPoint(12000);  // the offset: 10,000
    ASSERT_EQ(points->addingPoint, 10000);
    PlaceRunner(2000.f);
    // Updates the score from the new position before InitStartingIndex chooses a rival by it.
    Step();
    line->InitStartingIndex();
    ASSERT_EQ(line->currentIndex, 1);
    ASSERT_FLOAT_EQ(LineZ(), 10000.f);
    UIManager* shell = UIManager::Instance();

    PlaceRunner(9990.f);
    Step(4);
    EXPECT_EQ(line->currentIndex, 1) << "short of the line nothing happens";
    EXPECT_FALSE(shell->checkPointPannel->activeSelf());

    // Counts taken just before the crossing, so that the checks below see only the sounds it adds.
    const int chimes = SoundPlays("respawn"), fanfares = SoundPlays("ReachLineFx");
    PlaceRunner(10000.f);
    Step(4);
    EXPECT_EQ(SoundPlays("respawn"), chimes + 1);
    EXPECT_EQ(SoundPlays("ReachLineFx"), fanfares + 1);
    EXPECT_NE(player->transform().Find("FireWork(Clone)"), nullptr) << "a firework on the runner";
    EXPECT_TRUE(shell->checkPointPannel->activeSelf()) << "the rank-up banner";
    // The banner names the place just taken, old index 1 plus 1, although the index has already
    // moved on to 0.
    EXPECT_EQ(shell->checkPointText->text(), "คุณขึ้นอันดับเป็น\n2");
    EXPECT_EQ(line->currentIndex, 0);
    EXPECT_FLOAT_EQ(LineZ(), 20000.f) << "on to place 1, less the offset";
    EXPECT_EQ(line->TOP->text(), "-- TOP 1 --");
    // The text keeps the full 30,000, while the line itself stands at 30,000 − 10,000 = 20,000.
    EXPECT_EQ(line->Distance->text(), "30,000 M.");

    PlaceRunner(20000.f);
    Step(4);
    EXPECT_EQ(shell->checkPointText->text(), "คุณขึ้นอันดับเป็น\n1");
    // −1 stands for no rival, the same value the first test expects when everybody is passed.
    EXPECT_EQ(line->currentIndex, -1);
    EXPECT_FALSE(line->gameObject().activeSelf()) << "the leader is passed";
    EXPECT_EQ(Logged("🎉 ข้ามอันดับ TOP 1 แล้ว!"), 1);
}

}  // namespace
}  // namespace game::testing
