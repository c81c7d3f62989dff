/*
 * Plays a new player's first session in one headless runner, from the login dialog to a run past a
 * rival, and checks it from two sides. A timed script gives the clicks and calls, closing each
 * panel before the menu is needed again. The trace shows what happened on the way: the upgrade
 * requests and replies, the visit panel's text and the moment of the banner. The dump shows the
 * end state: skill levels, coins, leaderboard rows and where the rival line last stood.
 */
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

// A new player, headless against the embedded services, upgrades two skills
// in the skill panel (the server charges the level's price and raises the
// player level each time), looks at the leaderboard (shared ranks, a Thai
// name) and visits a player from a row, then plays: the rival line stands at
// the nearest player ahead, running through it shows the rank-up banner, and
// the next player ahead, too close to show, is skipped for the leader.
TEST(RanksE2ETest, UpgradeSkillsVisitFromTheLeaderboardAndRunPastARival) {
    const e2e::TestFolder dir("ranks_e2e");
    const e2e::RunFiles run(dir.path());
    e2e::WriteSeenTutorials(run.data);
    // Bee and Dan tie at 400, which gives both a shared rank and two rivals at the same distance.
    // Nok is the name typed at login, with distance 0, so the player starts behind the other
    // three.
    const Json board = {{"players",
                         {{{"username", "ก่อนน้ำตกลงตรงคลองนา"}, {"level", 30}, {"highestDistance", 5000},
                           {"character", "Feblo"}, {"clothItemIds", {201, 305}}},
                          {{"username", "Bee"}, {"level", 4}, {"highestDistance", 400}},
                          {{"username", "Dan"}, {"level", 9}, {"highestDistance", 400}},
                          {{"username", "Nok"}, {"level", 3}, {"highestDistance", 0}}}}};
    {
        std::ofstream out(run.script);
        // Wings is upgraded through the panel's buttons and heart through direct calls, so both
        // ways are covered. The board is replaced at 3.2 s, before the leaderboard opens at 3.4 s.
        // Row2 counts from zero: it is the third row.
        out << R"({"t": 0.1, "click": "Canvas/LanguageRoot/EnglishButton"})" "\n"
            << R"({"t": 0.2, "click": "Canvas/LanguageRoot/CloseButton"})" "\n"
            << R"({"t": 0.3, "click": "Canvas/LoginPanel/LoginButton"})" "\n"
            << R"({"t": 1.0, "type": {"path": "Canvas/InputDialog/InputPanel/InputField", "text": "Nok"}})" "\n"
            << R"({"t": 1.1, "click": "Canvas/InputDialog/InputPanel/ConfirmButton"})" "\n"
            << R"({"t": 2.0, "click": "Canvas/MainMenu/Content/SkillButton"})" "\n"
            << R"({"t": 2.2, "click": "Canvas/SkillPanel/WingsButton"})" "\n"
            << R"({"t": 2.4, "click": "Canvas/SkillPanel/ConfirmButton"})" "\n"
            << R"({"t": 2.6, "invoke": "SkillPanelManager.SelectSkill", "args": ["heart"]})" "\n"
            << R"({"t": 2.7, "invoke": "SkillPanelManager.OnClickUpgrade", "args": []})" "\n"
            << R"({"t": 3.0, "click": "Canvas/SkillPanel/CloseButton"})" "\n"
            << Json{{"t", 3.2}, {"invoke", "OnlineManager.UseLeaderboardDocument"}, {"args", {board}}}.dump() << "\n"
            << R"({"t": 3.4, "click": "Canvas/MainMenu/Content/LeaderboardButton"})" "\n"
            << R"({"t": 3.6, "click": "Canvas/LeaderboardPanel/Content/Row2"})" "\n"
            << R"({"t": 3.8, "click": "Canvas/VisitPanel/CloseButton"})" "\n"
            << R"({"t": 3.9, "click": "Canvas/LeaderboardPanel/CloseButton"})" "\n"
            << R"({"t": 4.0, "click": "Canvas/MainMenu/Content/PlayButton"})" "\n"
            << R"({"t": 4.1, "invoke": "RefHolder.StartImmortalBlink", "args": [200]})" "\n";
    }
    // Play is pressed at 4.0 s, which leaves 22 s of running. That has to be enough to pass 400
    // but not 5000, where the rival line must still stand at the end.
    const std::string cmd = run.Command("--seconds 26 --seed 11");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::vector<Json> upgrades;
    std::vector<std::string> payloads;
    std::string visitScore;
    // -1 marks a moment not seen yet, so the first one is kept. A banner that never came stays
    // below playing and fails the comparison.
    double playing = -1, banner = -1;
    std::string bannerText;
    for (const Json& r : e2e::ReadTraceLines(run.trace)) {
        const std::string kind = r.value("kind", "");
        const double t = r.value("t", 0.0);
        if (kind == "call" && r.value("function", "") == "upgradeSkill") payloads.push_back(r["payload"].dump());
        if (kind == "reply" && r.value("function", "") == "upgradeSkill") upgrades.push_back(r);
        if (kind == "state" && r.value("to", "") == "Playing" && playing < 0) playing = t;
        if (kind == "ui" && r.value("path", "") == "Canvas/VisitPanel/VisitHighScore" && r.contains("text"))
            visitScore = r.value("text", "");
        // rfind from position 0 tests for a prefix; the new place follows it after a line break.
        if (kind == "ui" && r.value("path", "") == "Canvas/PlayingPanel/CheckPointPannel/CheckPointText" &&
            r.value("text", "").rfind("คุณขึ้นอันดับเป็น", 0) == 0 && banner < 0) {
            banner = t;
            bannerText = r.value("text", "");
        }
    }
    ASSERT_EQ(payloads.size(), 2u);
    // Comparing the exact text works because ordered_json keeps the keys in the order they were
    // written.
    EXPECT_EQ(payloads[0], R"({"upgradeSkill":"wings","amountChoice":null})") << "the panel's confirm button";
    EXPECT_EQ(payloads[1], R"({"upgradeSkill":"heart","amountChoice":null})");
    ASSERT_EQ(upgrades.size(), 2u);
    for (const Json& r : upgrades) EXPECT_TRUE(r.value("ok", false)) << r.dump();
    EXPECT_EQ(visitScore, "Rank : 2\nScore : 400") << "the third row shares the second's rank";
    EXPECT_NEAR(playing, 4.0, 0.05);
    EXPECT_GT(banner, playing) << "the rival line was crossed during the run";
    // The 3 is a place in the list, not the shared rank 2: index 2 plus one, just as index 0 gives
    // place 1 below.
    EXPECT_EQ(bannerText, "คุณขึ้นอันดับเป็น\n3");

    std::ifstream in(run.dump);
    const Json d = Json::parse(in);
    const Json& skills = d["skillsPanel"];
    EXPECT_EQ(skills["levels"]["wings"], 1);
    EXPECT_EQ(skills["levels"]["heart"], 2) << "a new player starts with heart 1";
    // Each upgrade costs 3000, so 94000 coins are left of the 100000 a new player gets.
    EXPECT_EQ(d["playerData"].value("coin", -1), 100000 - 2 * 3000) << "two upgrades at levels 1 and 2";
    EXPECT_EQ(skills["currentPrice"], 3000) << "level 3 still costs 3,000";
    std::vector<int> ranks;
    for (const Json& row : d["leaderboard"]) ranks.push_back(row.value("rank", 0));
    // A tie uses up the places it covers: after two players at 2 the next one is 4, not 3.
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 2, 4}));
    const Json& rows = d["ui"]["leaderboard"]["rows"];
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "1    30   ก่อนน้ำตกลงตรงคลองนา       5000");
    const Json& rival = d["rival"];
    EXPECT_EQ(rival["currentIndex"], 0) << "Bee at the same 400 was skipped for the leader";
    EXPECT_EQ(rival["place"], 1);
    EXPECT_FLOAT_EQ(rival["position"][2].get<float>(), 5000.f);
    EXPECT_EQ(rival["TOP"], "-- TOP 1 --");
    EXPECT_EQ(rival["Distance"], "5,000 M.");
}

}  // namespace
