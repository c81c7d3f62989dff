#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/HeadlessRun.h"
#include "e2e/SeenTutorials.h"
#include "e2e/TraceLines.h"

namespace {

using Json = nlohmann::ordered_json;

// A run with the level built and no input: the runner meets the obstacle
// pools' hazards until its last life; the crash second comes before GameOver;
// then the continue brings Playing back with two lives and one continue fewer.
// From 30 s on the script adds a hit every 3.25 s through the hit operation,
// so that the run also ends if the placement changes and hazards are missed.
TEST(HitsE2ETest, LivesFallToGameOverAndTheContinueResumesTheRun) {
    const e2e::TestFolder dir("hits_e2e");
    const e2e::RunFiles run(dir.path());
    constexpr double kRespawnAt = 85.0;
    {
        std::ofstream out(run.script);
        out << R"({"t": 0.1, "invoke": "LevelControls.SetCurrentRank", "args": ["E"]})" << "\n"
            << R"({"t": 0.2, "state": "Playing"})" << "\n";
        for (double t = 30.0; t < 80.0; t += 3.25)
            out << R"({"t": )" << t << R"(, "invoke": "WalkableSideKill.playerHit", "args": []})" << "\n";
        out << R"({"t": )" << kRespawnAt << R"(, "invoke": "RefHolder.OnRespawn", "args": []})" << "\n";
    }
    e2e::WriteSeenTutorials(run.data);
    const std::string cmd = run.Command("--seconds 88 --seed 3 --snapshot-every 0.5");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    double crashAt = -1, gameOverAt = -1, playingAgainAt = -1;
    int lastLife = -1, drops = 0, lowest = 99;
    double firstDropAt = -1;
    for (const Json& r : e2e::ReadTraceLines(run.trace)) {
        const std::string kind = r.value("kind", "");
        const double t = r.value("t", 0.0);
        if (kind == "log" && r.value("text", "").find("Player crashed") != std::string::npos && crashAt < 0)
            crashAt = t;
        if (kind == "state" && r.value("to", "") == "GameOver" && gameOverAt < 0) gameOverAt = t;
        if (kind == "state" && r.value("to", "") == "Playing" && gameOverAt >= 0 && playingAgainAt < 0)
            playingAgainAt = t;
        if (kind == "snapshot" && r.contains("hits") && playingAgainAt < 0) {
            const int life = r["hits"]["life"].get<int>();
            if (lastLife >= 0 && life < lastLife) {
                ++drops;
                if (firstDropAt < 0) firstDropAt = t;
            }
            lowest = std::min(lowest, life);
            lastLife = life;
        }
    }
    EXPECT_GE(drops, 4) << "lives fall one hit at a time";
    EXPECT_GT(firstDropAt, 5.5) << "no hazard before the ground pool is set up";
    EXPECT_EQ(lowest, 0);
    ASSERT_GE(crashAt, 0) << "the fatal hit started the crash sequence";
    ASSERT_GE(gameOverAt, 0);
    EXPECT_NEAR(gameOverAt - crashAt, 1.0, 0.02) << "GameOver one second after the crash";
    EXPECT_LT(gameOverAt, kRespawnAt);
    ASSERT_GE(playingAgainAt, 0) << "the continue set Playing again";
    EXPECT_NEAR(playingAgainAt, kRespawnAt, 0.02);

    std::ifstream in(run.dump);
    const Json end = Json::parse(in, nullptr, false);
    ASSERT_FALSE(end.is_discarded());
    EXPECT_EQ(end["state"], "Playing");
    EXPECT_EQ(end["hits"]["life"], 2) << "two lives back, still invulnerable at the end";
    EXPECT_EQ(end["hits"]["RespawnAmount"], 4);
    EXPECT_EQ(end["hits"]["playerDown"], false);
    EXPECT_TRUE(end["player"]["enabled"].get<bool>());
    EXPECT_GT(end["player"]["position"][2].get<float>(), 0.f);
}

}  // namespace
