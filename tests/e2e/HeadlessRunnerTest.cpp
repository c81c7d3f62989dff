// The headless run in-process: when script actions reach the game.
#include "apps/runner/HeadlessRunner.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Operations.h"
#include "engine/core/World.h"

namespace runner {
namespace {

using Json = nlohmann::ordered_json;

TEST(HeadlessRunnerTest, InvokeRunsAtTheFirstFrameAtOrPastItsTimeWithItsArguments) {
    std::string script = testing::TempDir() + "/invoke.jsonl";
    {
        // The probe script holds two actions for the same moment, to show that they run in one
        // frame and in file order, and one whose time falls between two frames.
        std::FILE* f = std::fopen(script.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("{\"t\": 0.25, \"invoke\": \"Probe.Mark\", \"args\": [7, \"x\"]}\n"
                   "{\"t\": 0.25, \"invoke\": \"Probe.Mark\", \"args\": [8, \"y\"]}\n"
                   "{\"t\": 0.305, \"invoke\": \"Probe.Mark\", \"args\": [9, \"z\"]}\n",
                   f);
        std::fclose(f);
    }
    struct Call {
        long long frame;
        int n;
        std::string s;
    };
    std::vector<Call> calls;
    // Registered before Run(), so it must survive the run's start. The lambda keeps a reference to
    // calls, which is declared first and outlives the run, and returns false when an argument is
    // missing or of the wrong type.
    engine::Operations::Register("Probe.Mark", [&](const Json& args, std::string* error) {
        auto n = engine::ArgInt(args, 0, error);
        auto s = engine::ArgString(args, 1, error);
        if (!n || !s) return false;
        calls.push_back({engine::World::current().time().frameCount, *n, *s});
        return true;
    });

    RunnerOptions o;
    o.headless = true;
    o.seconds = 0.5;
    o.dt = 0.01;
    o.scriptFile = script;
    HeadlessRunner::Result r = HeadlessRunner(o).Run();
    ASSERT_EQ(r.exitCode, 0) << r.error;
    // 0.5 s in steps of 0.01 s.
    EXPECT_EQ(r.frames, 50);
    // Asserted, because the lines below index the vector.
    ASSERT_EQ(calls.size(), 3u);
    // Before frame 26 (which starts at 0.25 s) and not before: 25 frames stepped.
    EXPECT_EQ(calls[0].frame, 25);
    EXPECT_EQ(calls[0].n, 7);
    EXPECT_EQ(calls[1].frame, 25);
    EXPECT_EQ(calls[1].s, "y");
    // After 30 frames the time is 0.30, still short of 0.305; at 0.31 it is past, with 31 frames
    // stepped.
    EXPECT_EQ(calls[2].frame, 31);
    // The run's registrations end with it.
    EXPECT_FALSE(engine::Operations::Has("Probe.Mark"));
}

}  // namespace
}  // namespace runner
