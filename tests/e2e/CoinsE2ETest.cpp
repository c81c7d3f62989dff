/*
 * Plays one scripted, seeded run in a child process and checks it twice: along the way from the
 * trace, and at its end from the dump. The trace gives what a final state cannot, namely log
 * lines, sounds and a coin total that must not fall between snapshots. The dump then ties score,
 * position and run record to each other, so the checks hold whatever number of coins the run
 * happens to meet.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/HeadlessRun.h"
#include "e2e/TraceLines.h"

namespace {

using Json = nlohmann::ordered_json;

// A run from a best distance of 7,400 with the magnet held on: the run starts
// from the checkpoint offset 5,000, Play puts the first gate at track position
// 2,500, and every road coin the runner passes is pulled in, sounded and
// counted as a value-1 coin into the coin total and the run record.
TEST(CoinsE2ETest, RunFromTheCheckpointOffsetCollectsRoadCoinsWithTheMagnet) {
    const e2e::TestFolder dir("coins_e2e");
    const e2e::RunFiles run(dir.path());
    {
        // The inner block closes the stream, which flushes the script before the runner reads it.
        std::ofstream out(run.script);
        out << R"({"t": 0.1, "invoke": "LevelControls.SetCurrentRank", "args": ["E"]})" << "\n"
            << R"({"t": 0.1, "invoke": "UIManager.TurnOffLogin", "args": []})" << "\n"
            << R"({"t": 0.15, "invoke": "PointInfo.innitPoint", "args": [7400]})" << "\n"
            << R"({"t": 0.2, "invoke": "UIManager.CallPlayFunction", "args": []})" << "\n"
            << R"({"t": 0.3, "invoke": "CollectableRotate.MagnetEnable", "args": [true]})" << "\n"
            << R"({"t": 0.5, "invoke": "PointInfo.GetNextCheckpoint", "args": [8500.0]})" << "\n";
    }
    const std::string cmd = run.Command("--seconds 20 --seed 4 --snapshot-every 1");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    // Each flag latches: once its line has been seen, later lines cannot clear it.
    bool offsetLogged = false, nextLogged = false, gateLogged = false;
    int coinSounds = 0, lastCoins = 0;
    for (const Json& r : e2e::ReadTraceLines(run.trace)) {
        const std::string kind = r.value("kind", "");
        if (kind == "log") {
            // The whole text is compared, so the checkpoint line that merely contains 5000 cannot
            // pass for the bare result of GetNextCheckpoint.
            const std::string text = r.value("text", "");
            offsetLogged = offsetLogged || text == "🏁 HighScore: 7400, Add: 5000 Points";
            nextLogged = nextLogged || text == "5000";
            gateLogged = gateLogged || text == "SET NEW CHECKPOINTS!!!(0.00, 0.00, 2500.00)";
        }
        if (kind == "sfx" && r.value("clip", "") == "coinFx") ++coinSounds;
        if (kind == "snapshot" && r.contains("pointInfo")) {
            const int coins = r["pointInfo"]["coinCount"].get<int>();
            EXPECT_GE(coins, lastCoins) << "the coin total never falls during a run";
            lastCoins = coins;
        }
    }
    EXPECT_TRUE(offsetLogged);
    EXPECT_TRUE(nextLogged) << "GetNextCheckpoint logs its result";
    EXPECT_TRUE(gateLogged) << "Play placed the first gate";

    std::ifstream in(run.dump);
    const Json end = Json::parse(in);
    EXPECT_EQ(end["pointInfo"]["addingPoint"].get<int>(), 5000);
    const double z = end["player"]["position"][2].get<double>();
    // The score is the distance run plus the starting offset: at z = 300 it would be 5300, within
    // half a unit.
    EXPECT_NEAR(end["pointInfo"]["totalScore"].get<double>(), z + 5000.0, 0.5);
    EXPECT_DOUBLE_EQ(end["checkpoint"]["nextCheckpoint"].get<double>(), 2500.0);
    EXPECT_TRUE(end["coins"]["MagnetEnable"].get<bool>());
    // This guards the equalities below: the first gate is at 2500, and past it coins could be
    // worth more than 1, so coin counts and coin values would no longer have to agree.
    ASSERT_LT(z, 2500.0) << "the whole run stays in the value-1 band";
    const Json& record = end["runRecord"];
    const int roadCoins = record["coinRun"].get<int>();
    EXPECT_GT(roadCoins, 10) << "road coins were collected along " << z << " units";
    EXPECT_EQ(record["coinGreen"].get<int>(), roadCoins);
    // With value-1 coins only, the number collected, the number of green ones and the amount
    // earned are the same figure.
    EXPECT_EQ(record["coinEnd"].get<int>(), roadCoins);
    EXPECT_GE(end["pointInfo"]["coinCount"].get<int>(), roadCoins) << "extra coins add to the total only";
    // The sounds are a lower-bound check, since the total also holds extra coins that are not in
    // the record's road count.
    EXPECT_GE(coinSounds, end["pointInfo"]["coinCount"].get<int>()) << "each coin sounds";
    for (const Json& coin : end["coins"]["road"]) EXPECT_EQ(coin["value"].get<int>(), 1);
}

}  // namespace
