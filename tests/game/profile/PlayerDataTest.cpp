// The player document copied into the profile: each key's rule, the load
// stopping at the first missing or mistyped key with the fields before it
// kept, and the later steps (characters, the level start, the rank request).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/run/PlayerInfo.h"
#include "game/run/RefHolder.h"
#include "tests/game/online/OnlineFixture.h"

namespace game::testing {
namespace {

// Loads player documents into the profile and checks how far each load gets. The tests start from
// one complete document, change a key, and compare the profile with marker values that Reset put
// there, so an untouched field can be told from a loaded one. A load writes field by field in a
// fixed order and keeps what it wrote before a stop; only a load that gets through the keys goes
// on to the level start and the rank request. The fake functions service records that request and
// lets a test answer it.
Json FullDocument() {
    return Json::parse(R"({
        "username": "ต้น", "coin": 1200, "life": 3, "rank": "C", "highestDistance": 5400.5,
        "maxLife": 6, "level": 7, "credit": 45,
        "skills": {"canPlusAmount": true, "wings": 2, "star": 3, "tnt": 4, "heart": 5,
                   "wingsAmount": 6, "starAmount": 7, "tntAmount": 8, "heartAmount": 9},
        "bag": {"hat": [101], "top": [201, 201], "bottom": [], "shoes": [], "wing": [505], "gun": [601]},
        "characters": {"Dovrin": true, "Feblo": false}
    })");
}

class PlayerDataTest : public OnlineTest {
protected:
    // The load's last steps: the level start (grade C sets multiplier 3) and the rank call.
    bool LevelStarted() const { return profile->rankMultipler == 3; }
    // Searches all recorded calls, so a request left from an earlier load would count too. Reset
    // empties the list for that reason.
    bool RankRequested() const {
        for (const auto& c : fakes.functions->calls)
            if (c.name == "getMyRank") return true;
        return false;
    }
    // Puts the profile into a state no test document produces: -5 marks numbers that were not
    // written, and a multiplier of 1 differs from the 3 that grade C sets.
    void Reset() {
        fakes.functions->calls.clear();
        fakes.functions->answered = 0;
        profile->rankMultipler = 1;
        profile->username = "before";
        profile->coin = profile->life = profile->maxHeart = profile->level = -5;
        profile->skill_wings = profile->skill_star = profile->skill_tnt = profile->skill_heart = -5;
        profile->wingsAmount = profile->heartAmount = -5;
        profile->hat = {-5};
        // Has to be emptied by hand, because a load only appends when the document has no
        // characters.
        profile->CharacterAvailable.clear();
    }
};

TEST_F(PlayerDataTest, AFullDocumentFillsEveryField) {
    Reset();
    engine::LogCapture log;
    profile->SetPlayerData(FullDocument());
    EXPECT_EQ(profile->username, "ต้น");
    EXPECT_EQ(profile->coin, 1200);
    EXPECT_EQ(profile->life, 3);
    EXPECT_EQ(profile->rank, "C");
    EXPECT_FLOAT_EQ(profile->maxDistance, 5400.5f);
    EXPECT_EQ(profile->maxHeart, 6);
    EXPECT_EQ(profile->level, 7);
    EXPECT_EQ(profile->credit, 45);
    EXPECT_TRUE(profile->canPlusAmount);
    // The eight values are all different, so two fields filled from each other's keys would be
    // noticed.
    EXPECT_EQ((std::vector<int>{profile->skill_wings, profile->skill_star, profile->skill_tnt, profile->skill_heart,
                                profile->wingsAmount, profile->starAmount, profile->tntAmount, profile->heartAmount}),
              (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(profile->hat, std::vector<int>{101});
    EXPECT_EQ(profile->top, (std::vector<int>{201, 201}));
    EXPECT_EQ(profile->wing, std::vector<int>{505});
    // Dovrin is unlocked by its flag and Feblo is left out by its false one. Tovik does not occur
    // in the document and is added by the load itself.
    EXPECT_EQ(profile->CharacterAvailable, (std::vector<std::string>{"Dovrin", "Tovik"}));
    EXPECT_TRUE(LevelStarted());
    EXPECT_TRUE(RankRequested());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "🧪 Skills Loaded:"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "ปลดล็อกตัวละคร: Dovrin"));
}

// One key removed or mistyped per case: what the profile holds afterwards.
struct KeyCase {
    const char* name;
    // Works on a fresh copy of the full document, so the change of one row never reaches another.
    std::function<void(Json&)> change;
    std::function<void(const PlayerData&)> check;
    // True when the faulty key is skipped or replaced by a default and the load still reaches its
    // last steps.
    bool loadCompletes;
};

// The rows show three kinds of key. Most top-level ones stop the load when missing or mistyped.
// The credit never stops it: text "45" is read as 45, while a missing, broken, boolean or too
// large value becomes 0. The skills, bag and characters maps may be absent, but once present a
// wrong shape or a bad entry stops the load.
TEST_F(PlayerDataTest, EachKeyMissingOrMistypedStopsOrDefaultsAsItsRuleSays) {
    // 4294967296 is 2 to the power of 32, whose low 32 bits are zero. Cutting it to an int
    // unchecked would store 0, so the expected -5 proves that the range is tested. Within the
    // skills, a missing canPlusAmount becomes false and a missing heart level becomes 1, whereas a
    // missing tnt level stops the load.
    const KeyCase cases[] = {
        {"no username", [](Json& d) { d.erase("username"); },
         [](const PlayerData& p) { EXPECT_EQ(p.username, "before"); }, false},
        {"username a number", [](Json& d) { d["username"] = 5; },
         [](const PlayerData& p) { EXPECT_EQ(p.coin, -5); }, false},
        {"no coin", [](Json& d) { d.erase("coin"); },
         [](const PlayerData& p) { EXPECT_EQ(p.username, "ต้น"); EXPECT_EQ(p.coin, -5); EXPECT_EQ(p.life, -5); }, false},
        {"coin a map", [](Json& d) { d["coin"] = Json::object(); },
         [](const PlayerData& p) { EXPECT_EQ(p.username, "ต้น"); EXPECT_EQ(p.coin, -5); }, false},
        {"coin beyond 32 bits", [](Json& d) { d["coin"] = 4294967296LL; },
         [](const PlayerData& p) { EXPECT_EQ(p.coin, -5); }, false},
        {"no life", [](Json& d) { d.erase("life"); },
         [](const PlayerData& p) { EXPECT_EQ(p.coin, 1200); EXPECT_EQ(p.life, -5); }, false},
        {"no rank", [](Json& d) { d.erase("rank"); }, [](const PlayerData& p) { EXPECT_EQ(p.life, 3); }, false},
        {"highestDistance a text", [](Json& d) { d["highestDistance"] = "far"; },
         [](const PlayerData& p) { EXPECT_EQ(p.rank, "C"); EXPECT_EQ(p.maxHeart, -5); }, false},
        {"no maxLife", [](Json& d) { d.erase("maxLife"); },
         [](const PlayerData& p) { EXPECT_FLOAT_EQ(p.maxDistance, 5400.5f); EXPECT_EQ(p.maxHeart, -5); }, false},
        {"no level", [](Json& d) { d.erase("level"); },
         [](const PlayerData& p) { EXPECT_EQ(p.maxHeart, 6); EXPECT_EQ(p.level, -5); }, false},
        {"no credit", [](Json& d) { d.erase("credit"); }, [](const PlayerData& p) { EXPECT_EQ(p.credit, 0); }, true},
        {"credit as text", [](Json& d) { d["credit"] = "45"; }, [](const PlayerData& p) { EXPECT_EQ(p.credit, 45); }, true},
        {"credit 12.5", [](Json& d) { d["credit"] = 12.5; }, [](const PlayerData& p) { EXPECT_EQ(p.credit, 0); }, true},
        {"credit true", [](Json& d) { d["credit"] = true; }, [](const PlayerData& p) { EXPECT_EQ(p.credit, 0); }, true},
        {"credit too big", [](Json& d) { d["credit"] = "3000000000"; },
         [](const PlayerData& p) { EXPECT_EQ(p.credit, 0); }, true},
        {"no skills", [](Json& d) { d.erase("skills"); },
         [](const PlayerData& p) { EXPECT_EQ(p.skill_wings, -5); EXPECT_EQ(p.heartAmount, -5); }, true},
        {"skills a list", [](Json& d) { d["skills"] = Json::array(); },
         [](const PlayerData& p) { EXPECT_EQ(p.skill_wings, -5); EXPECT_EQ(p.hat, std::vector<int>{-5}); }, false},
        {"no canPlusAmount", [](Json& d) { d["skills"].erase("canPlusAmount"); },
         [](const PlayerData& p) { EXPECT_FALSE(p.canPlusAmount); }, true},
        {"no tnt", [](Json& d) { d["skills"].erase("tnt"); },
         [](const PlayerData& p) { EXPECT_EQ(p.skill_star, 3); EXPECT_EQ(p.skill_tnt, -5); }, false},
        {"no heart", [](Json& d) { d["skills"].erase("heart"); },
         [](const PlayerData& p) { EXPECT_EQ(p.skill_heart, 1); }, true},
        {"star as text, wings 2.5", [](Json& d) { d["skills"]["star"] = "11"; d["skills"]["wings"] = 2.5; },
         [](const PlayerData& p) { EXPECT_EQ(p.skill_star, 11); EXPECT_EQ(p.skill_wings, 2); }, true},
        {"wingsAmount a flag", [](Json& d) { d["skills"]["wingsAmount"] = true; },
         [](const PlayerData& p) { EXPECT_EQ(p.skill_heart, 5); EXPECT_EQ(p.wingsAmount, -5); }, false},
        {"no heartAmount", [](Json& d) { d["skills"].erase("heartAmount"); },
         [](const PlayerData& p) { EXPECT_EQ(p.tntAmount, 8); EXPECT_EQ(p.heartAmount, -5); }, false},
        {"no bag", [](Json& d) { d.erase("bag"); }, [](const PlayerData& p) { EXPECT_EQ(p.hat, std::vector<int>{-5}); },
         true},
        {"bag with only gun", [](Json& d) { d["bag"] = Json::parse(R"({"gun": [602, "603", 604.0]})"); },
         [](const PlayerData& p) {
             // Ids are accepted as numbers, as digits in a text and as 604.0. Bag lists that are
             // absent keep their old content instead of being emptied.
             EXPECT_EQ(p.gun, (std::vector<int>{602, 603, 604}));
             EXPECT_EQ(p.hat, std::vector<int>{-5});
         },
         true},
        {"hat not a list", [](Json& d) { d["bag"]["hat"] = 101; },
         [](const PlayerData& p) { EXPECT_EQ(p.hat, std::vector<int>{-5}); }, false},
        {"an id that is no number", [](Json& d) { d["bag"]["top"] = Json::parse(R"([201, "shirt"])"); },
         [](const PlayerData& p) { EXPECT_EQ(p.hat, std::vector<int>{101}); EXPECT_TRUE(p.CharacterAvailable.empty()); },
         false},
        {"no characters", [](Json& d) { d.erase("characters"); },
         [](const PlayerData& p) { EXPECT_EQ(p.CharacterAvailable, std::vector<std::string>{"Tovik"}); }, true},
        {"a character flag as text", [](Json& d) { d["characters"]["Zinnet"] = "yes"; },
         [](const PlayerData& p) { EXPECT_TRUE(p.CharacterAvailable.empty()); }, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed before every row, as otherwise values from the previous load would pass for
        // values of this one.
        Reset();
        Json document = FullDocument();
        c.change(document);
        engine::LogCapture log;
        profile->SetPlayerData(document);
        c.check(*profile);
        // The level start and the rank request come after all the keys, so both must have happened
        // or neither.
        EXPECT_EQ(LevelStarted(), c.loadCompletes);
        EXPECT_EQ(RankRequested(), c.loadCompletes);
        if (!c.loadCompletes) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Player data load stopped"));
            // A stopped load is told at information level, so a check that looks for errors alone
            // would miss it.
            EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << "only an information line tells";
        }
    }
}

TEST_F(PlayerDataTest, TheBestDistanceSetsTheCheckpointOffsetRoundedHalfToEven) {
    struct Case {
        double best;
        const char* passed;
    };
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where ordinary rounding up
    // would give 3 and 4. The comma in the searched text ends the number, so 2 cannot match the
    // start of 25.
    const Case cases[] = {{2.5, "🏁 HighScore: 2,"}, {3.5, "🏁 HighScore: 4,"}, {5400.5, "🏁 HighScore: 5400,"},
                          {5401.5, "🏁 HighScore: 5402,"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best);
        Json document = FullDocument();
        document["highestDistance"] = c.best;
        engine::LogCapture log;
        profile->SetPlayerData(document);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, c.passed));
        // Only the value handed on for the checkpoints is rounded; the profile keeps the fraction.
        EXPECT_FLOAT_EQ(profile->maxDistance, static_cast<float>(c.best)) << "stored as it is";
    }
}

TEST_F(PlayerDataTest, ADocumentThatIsNoMapChangesNothing) {
    Reset();
    engine::LogCapture log;
    // A list, a null and a text as the whole document. Each is refused before any field is
    // written, and each logs an error, unlike a bad key inside a map.
    for (const char* bad : {"[]", "null", "\"text\""}) profile->SetPlayerData(Json::parse(bad));
    EXPECT_EQ(profile->username, "before");
    EXPECT_TRUE(profile->CharacterAvailable.empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 3);
}

// The log names a refused value in one bounded line, however large the value.
TEST_F(PlayerDataTest, ARefusedValueIsQuotedInOneBoundedLine) {
    Json document = FullDocument();
    // Written out in full, this list of 5000 numbers would take some 10,000 characters, far beyond
    // the 400 allowed for a line.
    document["username"] = Json(std::vector<int>(5000, 7));
    engine::LogCapture log;
    profile->SetPlayerData(document);
    // The same list is now passed as the document itself, which takes the other way of refusing.
    // Each of the two loads must log exactly one line.
    profile->SetPlayerData(document["username"]);
    ASSERT_EQ(log.lines().size(), 2u);
    for (const auto& line : log.lines()) {
        EXPECT_LT(line.text.size(), 400u) << line.text.substr(0, 100);
        EXPECT_EQ(line.text.find('\n'), std::string::npos);
    }
}

TEST_F(PlayerDataTest, CharactersHeroAndCurrentCharacter) {
    PlayerInfo* info = PlayerInfo::Instance();
    ASSERT_NE(info, nullptr);
    Reset();
    // Chosen before the load and locked by its false flag in the document, so the load has to
    // replace it.
    info->currentCharacter = "Feblo";
    profile->SetPlayerData(FullDocument());
    EXPECT_EQ(info->currentCharacter, "Tovik") << "a locked character falls back to the hero";

    Json withoutCharacters = FullDocument();
    // Without this key the list of the first load is not rebuilt. Dovrin and Tovik stay, and the
    // hero is appended a second time.
    withoutCharacters.erase("characters");
    profile->SetPlayerData(withoutCharacters);
    EXPECT_EQ(profile->CharacterAvailable, (std::vector<std::string>{"Dovrin", "Tovik", "Tovik"}))
        << "the hero is appended at every load";
}

TEST_F(PlayerDataTest, AGradeOutsideTheMapFailsOnlyTheLevelStart) {
    Reset();
    Json document = FullDocument();
    // A valid text, so the key itself passes and the load runs on. The grade is looked up only at
    // the level start, whose failure is logged and leaves the multiplier at 1.
    document["rank"] = "Z";
    engine::LogCapture log;
    profile->SetPlayerData(document);
    EXPECT_FALSE(LevelStarted());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "❌ Error setting rank: "));
    EXPECT_TRUE(RankRequested()) << "the rank is still requested";
}

TEST_F(PlayerDataTest, TheRankReplySetsOrZeroesTheOverallRank) {
    Reset();
    profile->SetPlayerData(FullDocument());
    // The rank is set only when the reply arrives, so the test answers the recorded request by
    // hand.
    fakes.functions->Reply(Json::parse(R"({"rank": 42, "game_version": "1.0.0"})"));
    EXPECT_EQ(profile->rankingOverall, 42);

    // No Reset here: the 42 from the first reply is still stored, so the 0 after the failure shows
    // that the old rank is cleared rather than kept.
    profile->SetPlayerData(FullDocument());
    engine::LogCapture log;
    fakes.functions->Fail(engine::ServiceError::Other("offline"));
    EXPECT_EQ(profile->rankingOverall, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "⚠️ ไม่สามารถโหลดอันดับได้"));
}

TEST_F(PlayerDataTest, InvokeTakesADocumentAndTheDumpUsesTheFieldNames) {
    std::string error;
    // The arguments travel as a JSON list. A number where the document belongs makes the call
    // itself return false, while the document in the next call is accepted.
    EXPECT_FALSE(engine::Operations::Call("PlayerData.SetPlayerData", Json::array({5}), &error));
    ASSERT_TRUE(engine::Operations::Call("PlayerData.SetPlayerData", Json::array({FullDocument()}), &error)) << error;
    // Taken after the load, so the values also prove that the operation reached the same profile
    // the dump describes.
    const Json dump = engine::Operations::Snapshot()["playerData"];
    EXPECT_EQ(dump["username"], "ต้น");
    EXPECT_EQ(dump["skill_tnt"], 4);
    EXPECT_EQ(dump["CharacterAvailable"], Json::parse(R"(["Dovrin", "Tovik"])"));
    // The starting ammunition reads the loaded TNT level.
    PlayerInfo* info = PlayerInfo::Instance();
    info->bullets = 100;
    info->loadBullet();
    // With the TNT level of 4 from the document the gain is 3 * 4 - 3 = 9, which makes 109. The
    // untouched level of another load would give a different number.
    EXPECT_EQ(info->bullets, 100 + 3 * 4 - 3);
}

}  // namespace
}  // namespace game::testing
