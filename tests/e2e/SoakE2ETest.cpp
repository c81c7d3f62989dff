// Ten minutes of play with random input and every continue taken: the run
// must hold together — no error logged, the states only move along the game's
// transitions, lives and continues stay in range, and the runner keeps going.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

}  // namespace
