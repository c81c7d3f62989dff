// The leaderboard document read: rows read one by one and sorted, the
// retries and their end.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Operations.h"
#include "game/profile/PlayerData.h"
#include "tests/game/online/OnlineFixture.h"

namespace game::testing {
namespace {

// Tests the leaderboard read from a fake document store: which rows survive, how they are sorted,
// how often a failed read is tried again and where the rows end up. Read starts one load, records
// how often the callback ran and returns what it received. The store's answers come within the
// call, so no frame step is needed. The last test goes through the profile read, which stores the
// rows in the profile, where the snapshot and the highest score find them.
class LeaderboardTest : public OnlineTest {
protected:
    static constexpr const char* kDoc = "New_Leaderboard/LeaderboardList";
    // Counts this document's path alone, because profile reads land in the same list.
    int LeaderboardReads() const {
        return static_cast<int>(std::count(fakes.documents->reads.begin(), fakes.documents->reads.end(), kDoc));
    }
    // The callback writes to the local got by reference, so this helper relies on the answer
    // coming before LoadLeaderboard returns.
    std::optional<std::vector<LeaderboardEntry>> Read(int maxRetry = OnlineManager::kLeaderboardRetries) {
        std::optional<std::vector<LeaderboardEntry>> got;
        answered = 0;
        online->LoadLeaderboard(
            [&](std::optional<std::vector<LeaderboardEntry>> rows) {
                ++answered;
                got = std::move(rows);
            },
            0, maxRetry);
        // None can mean that the callback delivered none or that it did not run; answered tells
        // the two apart.
        return got;
    }
    int answered = 0;
};

TEST_F(LeaderboardTest, RowsAreReadOneByOneWithTheirDefaultsAndSortedByDistance) {
    // Of the eleven entries six become rows. The number, the null, the null name, the text
    // distance and 99999999999, which exceeds an int, drop out; the empty map stays and takes the
    // defaults.
    fakes.documents->docs[kDoc] = Json::parse(R"({"players": [
        7, null, {},
        {"username": "A", "level": 3, "highestDistance": 5000, "character": "Feblo", "clothItemIds": [201, 305.0]},
        {"username": "B", "highestDistance": 5000, "clothItemIds": "not a list"},
        {"username": "C", "highestDistance": 7000},
        {"username": null, "highestDistance": 9000},
        {"username": "D", "highestDistance": "far"},
        {"username": "E", "highestDistance": 12.5},
        {"username": "F", "highestDistance": 13.5},
        {"username": "G", "highestDistance": 99999999999}
    ]})");
    std::optional<std::vector<LeaderboardEntry>> rows = Read();
    ASSERT_EQ(answered, 1);
    ASSERT_TRUE(rows.has_value());
    std::vector<std::string> order;
    for (const LeaderboardEntry& r : *rows) order.push_back(r.Username + ":" + std::to_string(r.HighestDistance));
    // Numbers and nulls are no rows; unreadable rows (a null name, a text or an
    // out-of-range distance) are skipped and the others stay.
    EXPECT_EQ(order, (std::vector<std::string>{"C:7000", "A:5000", "B:5000", "F:14", "E:12", "Unknown:0"}));
    // A and B tie at 5000 and keep their document order behind C, so A has index 1. The distances
    // follow the integer rule: 12.5 becomes 12 and 13.5 becomes 14.
    const LeaderboardEntry& a = (*rows)[1];
    EXPECT_EQ(a.level, 3);
    EXPECT_EQ(a.character, "Feblo");
    // 305.0 is a float in the document and is read as the whole number 305.
    EXPECT_EQ(a.clothItemIds, (std::vector<int>{201, 305}));
    // The empty map sorts last with distance 0 and shows the default level and character.
    const LeaderboardEntry& empty = rows->back();
    EXPECT_EQ(empty.level, 1);
    EXPECT_EQ(empty.character, "Tovik");
    EXPECT_TRUE(empty.clothItemIds.empty());
    EXPECT_TRUE((*rows)[2].clothItemIds.empty()) << "a clothItemIds that is no list gives none";
    EXPECT_EQ((*rows)[0].rank, 0) << "the list assigns ranks, not the reader";
}

TEST_F(LeaderboardTest, AMissingDocumentOrRowsGiveAnEmptyListAndABadFieldKeepsTheRows) {
    std::optional<std::vector<LeaderboardEntry>> rows = Read();
    ASSERT_EQ(answered, 1);
    ASSERT_TRUE(rows.has_value()) << "no document: an empty list, not none";
    EXPECT_TRUE(rows->empty());

    // A document without a players field counts as one without rows.
    fakes.documents->docs[kDoc] = Json::parse(R"({"season": 2})");
    rows = Read();
    ASSERT_TRUE(rows.has_value());
    EXPECT_TRUE(rows->empty());

    fakes.documents->docs[kDoc] = Json::parse(R"({"players": {"username": "A"}})");
    Read();
    EXPECT_EQ(answered, 0) << "a players field that is no list ends that answer without a callback";
}

TEST_F(LeaderboardTest, AFailedReadIsTriedThreeTimesMoreThenGivesNone) {
    // One first read and three more make four at most. Three failures still succeed on the fourth
    // read; with four or nine the callback gets none after four reads.
    const struct {
        int failures;
        int reads;
        bool rows;
    } cases[] = {{0, 1, true}, {1, 2, true}, {3, 4, true}, {4, 4, false}, {9, 4, false}};
    fakes.documents->docs[kDoc] = Json::parse(R"({"players": [{"username": "A", "highestDistance": 10}]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        fakes.documents->reads.clear();
        // The store fails this many reads and then answers again, so the row decides which attempt
        // succeeds.
        fakes.documents->failNext = c.failures;
        std::optional<std::vector<LeaderboardEntry>> rows = Read();
        EXPECT_EQ(LeaderboardReads(), c.reads);
        EXPECT_EQ(answered, 1) << "one answer per read, whatever the retries";
        EXPECT_EQ(rows.has_value(), c.rows);
        fakes.documents->failNext = 0;
    }
}

TEST_F(LeaderboardTest, TheProfileReadStartsTheLeaderboardReadIntoTheProfile) {
    // Signs in as uid-1, whose document path is filled next; the profile read needs a user id.
    online->Login("dev@example.test", "right", nullptr);
    fakes.documents->docs["players/uid-1"] = Json::parse(
        R"({"username":"Nok","coin":1,"life":3,"rank":"E","highestDistance":0,"maxLife":5,"level":1})");
    fakes.documents->docs[kDoc] = Json::parse(
        R"({"players": [{"username": "A", "highestDistance": 10}, {"username": "B", "highestDistance": 30}]})");
    // One call reads the profile and then the leaderboard, so the rows are in place when it
    // returns.
    online->LoadPlayerDataFromStore();
    ASSERT_TRUE(profile->leaderboardEntries.has_value());
    ASSERT_EQ(profile->leaderboardEntries->size(), 2u);
    EXPECT_EQ(profile->leaderboardEntries->front().Username, "B");
    // The dump shows the rows in memory, sorted.
    const Json rows = engine::Operations::Snapshot()["leaderboard"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["Username"], "B");
    EXPECT_EQ(rows[0]["HighestDistance"], 30);
    EXPECT_EQ(rows[1]["Username"], "A");
    // Takes the first row in memory, 30 for B, which is the best because the rows are sorted.
    online->LoadHighestScore();
    EXPECT_FLOAT_EQ(profile->highestScoreGlobal, 30.f);

    // From here each read fails, and the rows loaded above must not outlive the failed attempt.
    fakes.documents->failReads = true;
    online->LoadPlayerDataFromStore();
    EXPECT_FALSE(profile->leaderboardEntries.has_value()) << "a reader that gave up leaves none";
    EXPECT_TRUE(engine::Operations::Snapshot()["leaderboard"].is_null());
}

}  // namespace
}  // namespace game::testing
