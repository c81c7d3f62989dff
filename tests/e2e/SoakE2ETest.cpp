// Long runs that must hold together.
// Ten minutes of play with random input and every continue taken: no error
// logged, the states only move along the game's transitions, lives and
// continues stay in range, and the runner keeps going.
// The soak bot (seeds 1 to 4 side by side, at 1/60 s, the services failing,
// answering late and losing calls at random): no sanitizer report, every
// state reached, every run record applied at most once and each applied one
// counted once in the stored coins, no log line repeated frame after frame,
// and, over ten simulated minutes or more, the peak memory flat after the
// warm-up (ten minutes, or half the run when it is shorter than twenty). RUNNER_SOAK_MINUTES sets the length (scripts/soak); by default
// a short run that still ends runs all three ways.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/runner/ScriptReader.h"
#include "apps/runner/SoakBot.h"
#include "tests/e2e/SeenTutorials.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Action {
    double t;
    Json line;
};

// Presses and releases of the run's controls at random moments (fixed seed),
// and a continue asked for every 20 s (refused by the game outside GameOver).
std::vector<Action> SoakScript(double seconds) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> hold(0.05, 0.6), gap(0.3, 1.5);
    const char* controls[] = {"<Keyboard>/space", "<Keyboard>/s", "<Keyboard>/a", "<Keyboard>/d",
                              "<Mouse>/leftButton", "<Keyboard>/escape"};
    std::uniform_int_distribution<int> pick(0, 5);
    std::vector<Action> out;
    out.push_back({0.1, Json{{"invoke", "LevelControls.SetCurrentRank"}, {"args", Json::array({"E"})}}});
    out.push_back({0.2, Json{{"state", "Playing"}}});
    for (double t = 1.0; t < seconds - 5.0; t += gap(gen)) {
        const char* c = controls[pick(gen)];
        out.push_back({t, Json{{"press", c}}});
        out.push_back({t + hold(gen), Json{{"release", c}}});
    }
    for (double t = 20.0; t < seconds; t += 20.0)
        out.push_back({t, Json{{"invoke", "RefHolder.OnRespawn"}, {"args", Json::array()}}});
    std::stable_sort(out.begin(), out.end(), [](const Action& a, const Action& b) { return a.t < b.t; });
    return out;
}

bool Allowed(const std::string& from, const std::string& to) {
    static const std::vector<std::pair<std::string, std::string>> kMoves = {
        {"Login", "Playing"},   {"Playing", "Paused"},   {"Paused", "Playing"},
        {"Playing", "GameOver"}, {"GameOver", "Playing"}, {"Paused", "MainMenu"},
    };
    for (auto& m : kMoves)
        if (m.first == from && m.second == to) return true;
    return false;
}

TEST(SoakE2ETest, TenMinutesOfRandomInputHoldTogether) {
    constexpr double kSeconds = 600.0;
    const fs::path dir = fs::temp_directory_path() / ("soak_e2e_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "script.jsonl", trace = dir / "trace.jsonl", dump = dir / "dump.json";
    {
        std::ofstream s(script);
        for (Action& a : SoakScript(kSeconds)) {
            Json line{{"t", a.t}};
            line.update(a.line);
            s << line.dump() << "\n";
        }
    }
    e2e::WriteSeenTutorials(dir / "data");
    const std::string cmd = std::string(RUNNER_BIN) + " --headless --seconds 600 --seed 5 --script " +
                            script.string() + " --trace " + trace.string() + " --dump " + dump.string() +
                            " --data-dir " + (dir / "data").string() + " 2>" + (dir / "stderr.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    int errors = 0, continues = 0, gameOvers = 0;
    std::string firstError;
    std::ifstream in(trace);
    std::string text;
    while (std::getline(in, text)) {
        Json r = Json::parse(text, nullptr, false);
        ASSERT_FALSE(r.is_discarded()) << "trace line is not JSON: " << text.substr(0, 120);
        const std::string kind = r.value("kind", "");
        if (kind == "log" && r.value("level", "") == "error") {
            if (errors++ == 0) firstError = r.value("text", "");
        } else if (kind == "state") {
            const std::string from = r.value("from", ""), to = r.value("to", "");
            EXPECT_TRUE(Allowed(from, to)) << from << " -> " << to << " at " << r.value("t", 0.0);
            gameOvers += to == "GameOver";
            continues += from == "GameOver" && to == "Playing";
        }
    }
    EXPECT_EQ(errors, 0) << "first error: " << firstError;
    EXPECT_GE(gameOvers, 1) << "ten minutes without a game over: the hazards never reached the runner";
    EXPECT_LE(continues, 5);

    std::ifstream d(dump);
    Json final = Json::parse(d, nullptr, false);
    ASSERT_FALSE(final.is_discarded());
    const Json& hits = final["hits"];
    EXPECT_EQ(hits.value("RespawnAmount", -1), 5 - continues) << "each continue uses one";
    EXPECT_GE(hits.value("life", -1), 0);
    EXPECT_LE(hits.value("life", 99), hits.value("maxLife", 0));
    EXPECT_GT(final["player"]["position"][2].get<double>(), 500.0) << "the runner should have covered ground";
    fs::remove_all(dir);
}

// ---- the soak bot ----

struct BotRun {
    int seed = 0;
    fs::path dir;
    int exit = -1;
};

// Simulated minutes of each bot run: RUNNER_SOAK_MINUTES, else the default.
double SoakMinutes() {
    if (const char* text = std::getenv("RUNNER_SOAK_MINUTES")) {
        char* end = nullptr;
        const double v = std::strtod(text, &end);
        if (end != text && *end == '\0' && v > 0 && v <= 24 * 60) return v;
    }
    return 2.5;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What one bot run's trace shows.
struct Findings {
    std::set<std::string> states;
    // The payload the server judged for each run start: the first copy that reached it.
    std::map<std::string, Json> judged;
    int okReplies = 0, faultedCalls = 0;
    int recordedReplies = 0;  // run records the server answered as applied now
    std::string repeatedLog;  // the first text logged in more than 30 frames in a row
    int repeatFrames = 0;
    std::map<int, long long> peakRssKbAtMinute;
};

Findings ReadBotTrace(const fs::path& trace) {
    constexpr int kMostFramesInARow = 30;
    Findings f;
    struct Streak {
        long long lastFrame = -2;
        int frames = 0;
    };
    std::map<std::string, Streak> streaks;
    std::ifstream in(trace);
    std::string text;
    while (std::getline(in, text)) {
        Json r = Json::parse(text, nullptr, false);
        if (r.is_discarded()) continue;
        const std::string kind = r.value("kind", "");
        if (kind == "state") {
            f.states.insert(r.value("from", ""));
            f.states.insert(r.value("to", ""));
        } else if (kind == "log") {
            const long long frame = r.value("frame", 0LL);
            Streak& s = streaks[r.value("text", "")];
            if (frame == s.lastFrame) continue;
            s.frames = frame == s.lastFrame + 1 ? s.frames + 1 : 1;
            s.lastFrame = frame;
            if (s.frames > kMostFramesInARow && f.repeatedLog.empty()) {
                f.repeatedLog = r.value("text", "");
                f.repeatFrames = s.frames;
            }
        } else if (kind == "call") {
            if (r.contains("fault")) ++f.faultedCalls;
            if (r.value("function", "") != "verifyRun_test" || r.value("fault", "") == "fail") continue;
            const Json& payload = r["payload"];
            if (payload.is_object() && payload.contains("sessionStartTime"))
                f.judged.emplace(payload["sessionStartTime"].get<std::string>(), payload);
        } else if (kind == "reply") {
            f.okReplies += r.value("ok", false);
            if (r.value("function", "") == "verifyRun_test" && r.value("ok", false) && r["data"].is_object() &&
                !r["data"].contains("duplicate"))
                ++f.recordedReplies;
        } else if (kind == "snapshot" && r.contains("process")) {
            const double t = r.value("t", 0.0);
            const int minute = static_cast<int>(std::lround(t / 60.0));
            if (std::abs(t - minute * 60.0) < 0.5 && r["process"]["peakRssKb"].is_number())
                f.peakRssKbAtMinute[minute] = r["process"]["peakRssKb"].get<long long>();
        }
    }
    return f;
}

TEST(SoakE2ETest, BotScriptIsValidTimedAndTheSameForItsSeed) {
    constexpr double kSeconds = 600;
    const std::string one = runner::SoakBot::Script(1, kSeconds);
    EXPECT_EQ(runner::SoakBot::Script(1, kSeconds), one) << "a soak run is repeatable from its seed";
    EXPECT_NE(runner::SoakBot::Script(2, kSeconds), one);
    std::vector<runner::ScriptAction> actions;
    std::string error;
    ASSERT_TRUE(runner::ScriptReader::Parse(one, &actions, &error)) << error;
    ASSERT_FALSE(actions.empty());
    EXPECT_LT(actions.back().t, kSeconds);
    std::map<std::string, int> endings;
    for (const runner::ScriptAction& a : actions)
        if (a.kind == runner::ScriptAction::Kind::State) ++endings[a.target];
    // Each way of ending a run comes round in turn.
    for (const char* state : {"GameOver", "Winning", "Paused"}) EXPECT_GE(endings[state], 2) << state;
}

TEST(SoakE2ETest, BotSeedsOneToFourUnderServiceFaults) {
    const double minutes = SoakMinutes();
    const fs::path root = fs::temp_directory_path() / ("soak_bot_" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::vector<BotRun> runs(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        BotRun& run = runs[i];
        run.seed = i + 1;
        run.dir = root / ("seed" + std::to_string(run.seed));
        fs::create_directories(run.dir);
        e2e::WriteSeenTutorials(run.dir / "data");
        const std::string cmd = std::string(RUNNER_BIN) + " --headless --dt 0.016666666666666666 --seconds " +
                                std::to_string(minutes * 60.0) + " --bot " + std::to_string(run.seed) +
                                " --process-stats --snapshot-every 60 --trace " + (run.dir / "trace.jsonl").string() +
                                " --dump " + (run.dir / "dump.json").string() + " --data-dir " +
                                (run.dir / "data").string() + " 2>" + (run.dir / "stderr.txt").string();
        threads.emplace_back([&run, cmd] { run.exit = std::system(cmd.c_str()); });
    }
    for (std::thread& t : threads) t.join();

    std::set<std::string> states;
    int faultedCalls = 0;
    for (const BotRun& run : runs) {
        SCOPED_TRACE("seed " + std::to_string(run.seed) + " in " + run.dir.string());
        const std::string stderrText = ReadAll(run.dir / "stderr.txt");
        EXPECT_EQ(run.exit, 0) << stderrText.substr(0, 2000);
        for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
            EXPECT_EQ(stderrText.find(report), std::string::npos) << stderrText.substr(0, 4000);

        const Findings f = ReadBotTrace(run.dir / "trace.jsonl");
        states.insert(f.states.begin(), f.states.end());
        EXPECT_TRUE(f.repeatedLog.empty()) << "logged in " << f.repeatFrames << " frames in a row: " << f.repeatedLog;
        faultedCalls += f.faultedCalls;
        EXPECT_GT(f.okReplies, 0);

        std::ifstream d(run.dir / "dump.json");
        const Json final = Json::parse(d, nullptr, false);
        ASSERT_TRUE(final.is_object());
        const Json& server = final["server"];
        ASSERT_TRUE(server["playerDocument"].is_object()) << server.dump();
        ASSERT_TRUE(server["appliedRuns"].is_array());
        // Each applied run adds its coins once: the stored coins are the
        // welcome coins plus the coins of every applied run, counted once.
        long long expected = 100000;
        for (const Json& started : server["appliedRuns"]) {
            auto it = f.judged.find(started.get<std::string>());
            ASSERT_NE(it, f.judged.end()) << "applied a run never sent: " << started;
            expected += it->second["coinEnd"].get<long long>();
        }
        EXPECT_GE(server["appliedRuns"].size(), 1u) << "no run record reached the server";
        // Each answer "applied" stands for its own applied run; lost answers make the list longer.
        EXPECT_LE(static_cast<size_t>(f.recordedReplies), server["appliedRuns"].size());
        EXPECT_EQ(server["playerDocument"]["coin"].get<long long>(), expected);

        if (minutes >= 10) {
            // The allocator's pools and the scene's first reloads raise the peak over
            // the first minutes; growth is measured from the end of that warm-up.
            const int early = static_cast<int>(std::floor(std::min(10.0, minutes / 2.0))), late = static_cast<int>(std::floor(minutes));
            ASSERT_TRUE(f.peakRssKbAtMinute.count(early) && f.peakRssKbAtMinute.count(late));
            const long long before = f.peakRssKbAtMinute.at(early), after = f.peakRssKbAtMinute.at(late);
            std::printf("seed %d: peak memory %lld KiB at %d min, %lld KiB at %d min\n", run.seed, before, early,
                        after, late);
            EXPECT_LE(static_cast<double>(after), 1.05 * static_cast<double>(before))
                << "peak memory grew from " << before << " KiB at minute " << early << " to " << after
                << " KiB at minute " << late;
        }
    }
    for (const char* state : {"Login", "MainMenu", "Playing", "Paused", "GameOver", "Winning"})
        EXPECT_TRUE(states.count(state)) << state << " never reached";
    EXPECT_GT(faultedCalls, 0) << "the services' random faults never struck";
    if (!HasFailure()) fs::remove_all(root);
}

}  // namespace
