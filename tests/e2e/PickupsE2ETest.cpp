#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/HeadlessRun.h"
#include "e2e/SeenTutorials.h"
#include "e2e/TraceLines.h"

namespace {

using Json = nlohmann::ordered_json;

// A run with a profile holding every skill: the runner runs into each of the
// seven pickups laid ahead of it, flies on the wings, lands, then uses every
// skill by key and by its HUD button. Each pickup and skill sounds, the run
// record counts each use, every countdown of the effect strip is shown and
// hidden again, and the skills' stocks fall by what was spent.
TEST(PickupsE2ETest, RunPicksUpEachKindUsesEachSkillAndShowsEachCountdown) {
    const e2e::TestFolder dir("pickups_e2e");
    const e2e::RunFiles run(dir.path());
    e2e::WriteSeenTutorials(run.data);
    const Json profile = {{"username", "runner"}, {"coin", 0}, {"life", 5}, {"rank", "E"},
                          {"highestDistance", 0}, {"maxLife", 5}, {"level", 1},
                          {"skills", {{"wings", 2}, {"star", 4}, {"tnt", 0}, {"heart", 1}, {"wingsAmount", 2},
                                      {"starAmount", 1}, {"tntAmount", 3}, {"heartAmount", 2}}}};
    {
        std::ofstream out(run.script);
        out << R"({"t": 0.1, "invoke": "UIManager.TurnOffLogin", "args": []})" << "\n"
            << Json{{"t", 0.1}, {"invoke", "PlayerData.SetPlayerData"}, {"args", {profile}}}.dump() << "\n"
            << R"({"t": 0.15, "invoke": "LevelControls.SetCurrentRank", "args": ["E"]})" << "\n"
            << R"({"t": 0.2, "invoke": "UIManager.CallPlayFunction", "args": []})" << "\n";
        // Only the pickups this script places (after Play, which raises the
        // heart's chance): one placed by chance and run into would refill
        // the bullets after the last shot or count a use more.
        for (int i = 0; i < 7; ++i)
            out << Json{{"t", 0.25}, {"invoke", "ItemManager.SetSpawnChance"}, {"args", {i, 0}}}.dump() << "\n";
        // The heart, ammunition, star, magnet, boots and TNT, one a second, then the wings.
        for (int i = 0; i < 6; ++i)
            out << Json{{"t", 1.0 + i}, {"invoke", "ItemManager.PlaceAhead"}, {"args", {i, 20.0, 0.0}}}.dump() << "\n";
        out << R"({"t": 7.9, "invoke": "RefHolder.StartImmortalBlink", "args": [200]})" << "\n"
            << R"({"t": 8.0, "invoke": "ItemManager.PlaceAhead", "args": [6, 20.0, 0.0]})" << "\n"
            // Landed by 25 s: every skill, by key and by button.
            << R"({"t": 26.0, "press": "<Keyboard>/1"})" << "\n"
            << R"({"t": 26.1, "release": "<Keyboard>/1"})" << "\n"
            << R"({"t": 27.0, "click": "Canvas/PlayingPanel/SkillButtons/Skill2"})" << "\n"
            << R"({"t": 27.5, "click": "Canvas/PlayingPanel/SkillButtons/Skill3"})" << "\n"
            << R"({"t": 28.0, "press": "<Keyboard>/4"})" << "\n"
            << R"({"t": 28.1, "release": "<Keyboard>/4"})" << "\n"
            << R"({"t": 29.0, "click": "Canvas/PlayingPanel/SkillButtons/RunX2Button"})" << "\n"
            << R"({"t": 29.5, "press": "<Keyboard>/k"})" << "\n"
            << R"({"t": 29.6, "release": "<Keyboard>/k"})" << "\n"
            << R"({"t": 30.0, "invoke": "SkillManager.passiveShoot", "args": []})" << "\n"
            << R"({"t": 30.5, "invoke": "EffectUI.ActivateEffect", "args": ["Magnet", 2.5]})" << "\n";
    }
    const std::string cmd = run.Command("--seconds 60 --seed 7");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::map<std::string, int> sounds;
    std::map<std::string, std::set<std::string>> countdowns;  // effect -> texts shown
    std::set<std::string> hidden;
    for (const Json& r : e2e::ReadTraceLines(run.trace)) {
        const std::string kind = r.value("kind", "");
        if (kind == "sfx") ++sounds[r.value("clip", "")];
        if (kind != "ui") continue;
        const std::string path = r.value("path", "");
        const std::string prefix = "Canvas/PlayingPanel/EffectUI/";
        if (path.rfind(prefix, 0) != 0) continue;
        const std::string element = path.substr(prefix.size());
        if (r.contains("text") && !r["text"].get<std::string>().empty())
            countdowns[element].insert(r["text"].get<std::string>());
        if (r.contains("hide")) hidden.insert(element);
    }
    for (const char* clip : {"tovik_pickupHeart", "tovik_pickupBullet", "tovik_pickupStar", "tovik_pickupMagnet",
                             "tovik_pickupBoot", "tovik_pickupBomb", "tovik_pickupFly"})
        EXPECT_GE(sounds[clip], 1) << clip;
    EXPECT_GE(sounds["Speed"], 1) << "the double speed";
    EXPECT_GE(sounds["Shield"], 1);
    const std::map<std::string, std::string> first = {{"ImmortalTimer", "6s"}, {"MagnetTimer", "10s"},
                                                      {"SuperJumpTimer", "10s"}, {"TNTTimer", "3s"},
                                                      {"WingTimer", "11s"}};
    for (const auto& [timer, text] : first) {
        EXPECT_TRUE(countdowns[timer].count(text)) << timer << " starts at " << text;
        EXPECT_TRUE(countdowns[timer].count("1s")) << timer << " counts down to 1s";
        EXPECT_TRUE(hidden.count(timer)) << timer << " hides when it ends";
    }
    EXPECT_TRUE(countdowns["MagnetTimer"].count("3s")) << "a scripted countdown of 2.5 s";

    std::ifstream in(run.dump);
    const Json end = Json::parse(in);
    EXPECT_EQ(end["state"], "Playing");
    const Json& record = end["runRecord"];
    EXPECT_EQ(record["starUsed"].get<int>(), 2) << "the pickup and the skill";
    EXPECT_EQ(record["magnetUsed"].get<int>(), 1);
    EXPECT_EQ(record["bootsUsed"].get<int>(), 1);
    EXPECT_EQ(record["wingsUsed"].get<int>(), 2) << "the pickup and the skill";
    EXPECT_EQ(record["heartPickUp"].get<int>(), 2) << "the pickup and the skill";
    // The charge itself and one blast at each wing landing (and at a biome warp's).
    EXPECT_GE(record["tntUsed"].get<int>(), 3);
    const Json& skills = end["skills"];
    EXPECT_EQ(skills["wings"]["stock"].get<int>(), 1);
    EXPECT_EQ(skills["star"]["stock"].get<int>(), 0);
    EXPECT_FALSE(skills["star"]["interactable"].get<bool>()) << "the last star locks its button";
    EXPECT_EQ(skills["tnt"]["stock"].get<int>(), 2);
    EXPECT_EQ(skills["tnt"]["text"], "2");
    EXPECT_EQ(skills["heart"]["stock"].get<int>(), 1);
    EXPECT_TRUE(skills["runX2"]["interactable"].get<bool>()) << "unlocked 3 s after the press";
    EXPECT_TRUE(end["effectUI"].empty()) << "every countdown has ended";
    EXPECT_EQ(end["playerInfo"]["bullets"].get<int>(), end["playerInfo"]["maxBullets"].get<int>() - 1)
        << "the single shot after the refill";
    EXPECT_FALSE(end["coins"]["MagnetEnable"].get<bool>()) << "the magnet's 10 s are over";
}

}  // namespace
