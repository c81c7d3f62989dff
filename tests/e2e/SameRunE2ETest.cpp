#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/HeadlessRun.h"
#include "e2e/SeenTutorials.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A headless run steps a fixed time and draws from its seed alone: two runs
// of one script, side by side on one machine, write the same trace line for
// line, with the pickups placed by chance and a boss fight in it.
TEST(SameRunE2ETest, OneSeedAndScriptGiveOneTraceRunAfterRun) {
    const e2e::TestFolder dir("same_run_e2e");
    const fs::path script = dir / "script.jsonl";
    {
        std::ofstream out(script);
        out << R"({"t": 0.1, "invoke": "UIManager.TurnOffLogin", "args": []})" << "\n"
            << R"({"t": 0.15, "invoke": "LevelControls.SetCurrentRank", "args": ["E"]})" << "\n"
            << R"({"t": 0.2, "invoke": "UIManager.CallPlayFunction", "args": []})" << "\n"
            << R"({"t": 2.0, "invoke": "ItemManager.PlaceAhead", "args": [1, 20.0, 0.0]})" << "\n"
            << R"({"t": 6.0, "invoke": "BossManager.SpawnBoss", "args": ["UFO"]})" << "\n";
        for (int i = 0; i < 12; ++i)
            out << R"({"t": )" << 7.0 + 0.5 * i << R"(, "invoke": "RefHolder.passiveShoot", "args": []})" << "\n";
    }
    auto run = [&](int n) {
        const fs::path data = dir / ("data" + std::to_string(n));
        e2e::WriteSeenTutorials(data);
        return std::string(RUNNER_BIN) + " --headless --seconds 30 --seed 11 --script " + script.string() +
               " --trace " + (dir / ("trace" + std::to_string(n) + ".jsonl")).string() + " --data-dir " +
               data.string() + " 2>/dev/null";
    };
    // Both at once; the status is 0 only when both runs end well.
    const std::string cmd = "sh -c '" + run(0) + " & first=$!; " + run(1) + "; second=$?; wait $first && [ $second -eq 0 ]'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string first = ReadAll(dir / "trace0.jsonl"), second = ReadAll(dir / "trace1.jsonl");
    ASSERT_GT(first.size(), 1000u);
    EXPECT_NE(first.find("ufo_spawn2"), std::string::npos) << "the fight is in the trace";
    EXPECT_TRUE(first == second) << "the two runs' traces differ";
}

}  // namespace
