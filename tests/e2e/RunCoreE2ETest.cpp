#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/HeadlessRun.h"

namespace {

using Json = nlohmann::ordered_json;

// The runner, headless: start a run, hold "right", jump twice; the dump and
// the snapshots show the runner moving forward, clamped sideways and in the air.
// The state is set after the scene start: PlayerState switches the run's
// scripts off when the scene starts, whatever the state.
TEST(RunCoreE2ETest, ScriptedRunMovesJumpsAndSteersWithinTheLimits) {
    const e2e::TestFolder dir("runcore_e2e");
    const e2e::RunFiles run(dir.path());
    {
        std::ofstream out(run.script);
        out << R"({"t": 0.1, "state": "Playing"})" << "\n"
            << R"({"t": 0.2, "press": "<Keyboard>/d"})" << "\n"
            << R"({"t": 1.0, "press": "<Keyboard>/space"})" << "\n"
            << R"({"t": 1.05, "release": "<Keyboard>/space"})" << "\n"
            << R"({"t": 1.3, "press": "<Keyboard>/space"})" << "\n"
            << R"({"t": 1.35, "release": "<Keyboard>/space"})" << "\n";
    }
    const std::string cmd = run.Command("--seconds 8 --seed 5 --snapshot-every 0.05");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::ifstream in(run.dump);
    ASSERT_TRUE(in.good());
    const Json end = Json::parse(in, nullptr, false);
    ASSERT_FALSE(end.is_discarded());
    EXPECT_EQ(end["state"], "Playing");
    ASSERT_TRUE(end.contains("player"));
    const Json& player = end["player"];
    const float x = player["position"][0].get<float>();
    const float z = player["position"][2].get<float>();
    EXPECT_FLOAT_EQ(x, 5.f) << "held right for 7.8 s: at the right limit, not past it";
    EXPECT_GT(z, 3.f * 7.f) << "moved forward on its own at 3 units/s or more";
    EXPECT_GT(player["forwardSpeed"].get<float>(), 3.f) << "speed grows";

    // Snapshots: not in the air before the first jump, well above the ground after it.
    std::ifstream lines(run.trace);
    std::string line;
    float highestBefore = -1.f, highestAfter = -1.f;
    int snapshots = 0;
    while (std::getline(lines, line)) {
        const Json rec = Json::parse(line, nullptr, false);
        if (rec.is_discarded() || rec.value("kind", "") != "snapshot" || !rec.contains("player")) continue;
        ++snapshots;
        const float t = rec["t"].get<float>();
        const float y = rec["player"]["position"][1].get<float>();
        if (t > 0.6f && t < 0.99f) highestBefore = std::max(highestBefore, y);
        if (t > 1.0f && t < 2.5f) highestAfter = std::max(highestAfter, y);
    }
    EXPECT_GT(snapshots, 100);
    EXPECT_LT(highestBefore, 0.5f);
    EXPECT_GT(highestAfter, 2.5f) << "jumped";
}

}  // namespace
