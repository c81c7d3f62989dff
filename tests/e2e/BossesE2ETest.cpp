#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/HeadlessRun.h"
#include "e2e/TraceLines.h"
#include "tests/e2e/SeenTutorials.h"

namespace {

using Json = nlohmann::ordered_json;

// A run meets the four bosses in turn, each brought in by the script. The
// operation takes each down to a few points of health, then the runner's own
// shots finish it; 3 s after each death the chest lies 90 ahead on the centre
// line and the running runner collects it: its coins (the boss's level 5 times
// the boss's factor) go into the run's coin count, and every item it drops is
// appended to the run record.
TEST(BossesE2ETest, EachBossIsShotDownAndItsChestCollected) {
    const e2e::TestFolder dir("bosses_e2e");
    const e2e::RunFiles run(dir.path());
    struct Fight {
        const char* name;
        const char* cls;
        int health;  // at level 5
        int coins;
        double shootFrom;  // after the entry: the rabbit is shot once it has leapt ahead
    };
    const Fight fights[] = {{"UFO", "UFOBoss", 350, 1000, 1.0},
                            {"Bat", "BatBoss", 370, 1000, 1.0},
                            {"Slime", "SlimeBoss", 430, 750, 1.0},
                            {"Rabbit", "RabbitBoss", 330, 750, 4.5}};
    // The biome changer rolls 35 s after the level start (0.1 s) and warps only
    // while no boss is announced or fighting: the last fight covers that
    // moment, so no warp flight lifts the runner over a boss or a chest.
    constexpr double kFirstAt = 5.0, kEvery = 10.0, kLeft = 3.0;
    // The script's lines, in time order; a continue, which acts only after a
    // game over, is asked for every 2 s: the chests lie ahead of a runner that
    // still meets the track's hazards.
    const double seconds = kFirstAt + kEvery * std::size(fights) + 20.0;
    std::multimap<double, std::string> lines;
    auto invoke = [&](double t, const std::string& op, const std::string& args) {
        lines.emplace(t, R"("invoke": ")" + op + R"(", "args": [)" + args + "]");
    };
    invoke(0.1, "LevelControls.SetCurrentRank", R"("E")");
    // No pickup is placed by chance: a wing pickup in the way would fly the
    // runner over a boss or a chest.
    for (int i = 0; i < 7; ++i) invoke(0.1, "ItemManager.SetSpawnChance", std::to_string(i) + ", 0");
    lines.emplace(0.2, R"("state": "Playing")");
    for (size_t i = 0; i < std::size(fights); ++i) {
        const Fight& f = fights[i];
        const double at = kFirstAt + kEvery * static_cast<double>(i);
        invoke(at, "BossManager.SpawnBoss", std::string("\"") + f.name + "\"");
        invoke(at + 0.5, std::string(f.cls) + ".Damage", std::to_string(f.health - static_cast<int>(kLeft)));
        for (double t = at + f.shootFrom; t < at + f.shootFrom + 3.0; t += 0.25) invoke(t, "RefHolder.passiveShoot", "");
    }
    for (double t = 10.0; t < seconds; t += 2.0) invoke(t, "RefHolder.OnRespawn", "");
    {
        std::ofstream out(run.script);
        for (const auto& [t, action] : lines) out << R"({"t": )" << t << ", " << action << "}\n";
    }
    e2e::WriteSeenTutorials(run.data);
    const std::string cmd = run.Command("--seconds " + std::to_string(seconds) + " --seed 5 --snapshot-every 0.5");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    // Per boss, from the snapshots: shown, alive, then dead by the shots.
    std::map<std::string, double> deathAt;
    std::map<std::string, double> lowest;
    std::vector<double> chestsGone;
    std::set<long> lastChests;  // the lying chests by their z, which tells them apart
    int lastCoins = -1;
    std::vector<int> coinSteps;
    std::vector<std::string> met;  // the fighting boss, each time it changes
    for (const Json& r : e2e::ReadTraceLines(run.trace)) {
        if (r.value("kind", "") != "snapshot" || !r.contains("bosses")) continue;
        const Json& b = r["bosses"];
        const double t = r.value("t", 0.0);
        if (b["active"].is_string()) {
            const std::string cls = b["active"];
            if (met.empty() || met.back() != cls) met.push_back(cls);
            if (!lowest.count(cls) || b["bossHealth"].get<double>() < lowest[cls]) lowest[cls] = b["bossHealth"];
            if (!b["isAlive"].get<bool>() && !deathAt.count(cls)) deathAt[cls] = t;
        }
        std::set<long> chests;
        for (const Json& c : b["chests"]) chests.insert(std::lround(c["position"][2].get<double>()));
        for (long z : lastChests)
            if (!chests.count(z)) chestsGone.push_back(t);
        lastChests = chests;
        const int coins = r["pointInfo"]["coinCount"].get<int>();
        if (lastCoins >= 0 && coins - lastCoins >= 750) coinSteps.push_back(coins - lastCoins);
        lastCoins = coins;
    }
    for (size_t i = 0; i < std::size(fights); ++i) {
        const Fight& f = fights[i];
        SCOPED_TRACE(f.name);
        const double at = kFirstAt + kEvery * static_cast<double>(i);
        ASSERT_TRUE(deathAt.count(f.cls)) << "not shot down";
        EXPECT_GT(deathAt[f.cls], at + f.shootFrom) << "the shots, not the operation, took the last points";
        EXPECT_LT(deathAt[f.cls], at + f.shootFrom + 3.0);
        EXPECT_LE(lowest[f.cls], 0.0);
    }
    ASSERT_GE(met.size(), std::size(fights));
    for (size_t i = 0; i < std::size(fights); ++i)
        EXPECT_EQ(met[i], fights[i].cls) << "the script's bosses in turn, none switched in over a fight";
    ASSERT_EQ(chestsGone.size(), std::size(fights)) << "each chest collected once";
    ASSERT_EQ(coinSteps.size(), std::size(fights));
    // A road coin taken in the same half second may ride along.
    for (size_t i = 0; i < std::size(fights); ++i) {
        EXPECT_GE(coinSteps[i], fights[i].coins) << fights[i].name << "'s chest pays level 5 times its factor";
        EXPECT_LT(coinSteps[i], fights[i].coins + 50) << fights[i].name;
    }

    std::ifstream in(run.dump);
    const Json end = Json::parse(in, nullptr, false);
    ASSERT_FALSE(end.is_discarded());
    EXPECT_EQ(end["state"], "Playing");
    EXPECT_TRUE(end["bosses"]["chests"].empty());
    // The drops the log names, in order, are the run record's list.
    std::vector<int> logged;
    for (const Json& r : e2e::ReadTraceLines(run.trace))
        if (r.value("kind", "") == "log") {
            const std::string text = r.value("text", "");
            const std::string said = "ไอเทมที่ดรอป: ";
            const auto at = text.find(said);
            if (at != std::string::npos) logged.push_back(std::stoi(text.substr(at + said.size())));
        }
    EXPECT_FALSE(logged.empty()) << "four chests at 7 in 10 each, seed 5";
    EXPECT_EQ(end["runRecord"]["itemsDrop"], Json(logged));
}

}  // namespace
