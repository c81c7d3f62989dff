// String tables in th/en: lookups with arguments, missing keys, the locale
// switch, the one-frame initialisation and malformed table files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/l10n/Localization.h"

using namespace engine;

namespace {

// The string tables are static state shared by the whole process, so the fixture resets them
// before and after every test. Thai is registered before English, and the tests rely on "th" being
// selected after SetUp. The key only.thai has no English text, which is what makes the fallback
// observable.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Localization::Reset();
        Localization::SetString("Menu.Labels", "th", "gameover.respawn", "เกิดใหม่");
        Localization::SetString("Menu.Labels", "en", "gameover.respawn", "Respawn");
        Localization::SetString("Menu.Labels", "th", "confirm_buy_item", "ซื้อ {0} ราคา {1:N0} ไหม?");
        Localization::SetString("Menu.Labels", "en", "confirm_buy_item", "Buy {0} for {1:N0}?");
        Localization::SetString("Menu.Labels", "th", "only.thai", "ไทยเท่านั้น");
    }
    void TearDown() override { Localization::Reset(); }
};

// One pair of arguments is passed for every key. Texts without placeholders ignore them, while {0}
// takes the name and {1:N0} turns 12500 into "12,500".
TEST_F(LocalizationTest, LooksUpInTheSelectedLocaleWithArguments) {
    struct Case {
        const char* locale;
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {"th", "gameover.respawn", "เกิดใหม่"},
        {"en", "gameover.respawn", "Respawn"},
        {"th", "confirm_buy_item", "ซื้อ หมวก ราคา 12,500 ไหม?"},
        {"en", "confirm_buy_item", "Buy หมวก for 12,500?"},
        {"en", "only.thai", "ไทยเท่านั้น"},  // falls back to Thai
    };
    for (const Case& c : cases) {
        // A refused locale would leave the previous row's selection in force and make the lookup
        // below misleading, so the test stops here.
        ASSERT_TRUE(Localization::SetSelectedLocale(c.locale));
        EXPECT_EQ(Localization::GetString("Menu.Labels", c.key, "หมวก", 12500), c.expected) << c.locale << " " << c.key;
    }
    Localization::SetSelectedLocale("en");
    EXPECT_EQ(Localization::GetString("Menu.Labels", "confirm_buy_item"), "Buy {0} for {1:N0}?")
        << "no arguments: the text as written";
}

TEST_F(LocalizationTest, MissingKeyIsDetectableAndLoggedOnce) {
    // Must exist before the first lookup, because that lookup is the one that logs.
    LogCapture log;
    // Starts as true so that the false checked below proves the call wrote to it.
    bool found = true;
    EXPECT_EQ(Localization::GetStringFound("ItemNames", "item.505.name", &found), "item.505.name");
    EXPECT_FALSE(found);
    // Same missing key again: the warning count must stay at 1.
    Localization::GetString("ItemNames", "item.505.name");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "item.505.name"));
    EXPECT_FALSE(Localization::TryGetString("ItemNames", "item.505.name"));
    EXPECT_FALSE(Localization::HasKey("Menu.Labels", "gameover.respawn.typo"));
    EXPECT_TRUE(Localization::HasKey("Menu.Labels", "gameover.respawn"));

    Localization::SetString("ItemNames", "th", "item.7.name", "");
    auto empty = Localization::TryGetString("ItemNames", "item.7.name");
    ASSERT_TRUE(empty) << "an empty text is present";
    EXPECT_EQ(*empty, "");

    Localization::SetFallbackLocale("");
    Localization::SetSelectedLocale("en");
    // The key exists only in Thai, so with English selected it can be found only through the
    // fallback.
    EXPECT_FALSE(Localization::HasKey("Menu.Labels", "only.thai")) << "no fallback";
}

TEST_F(LocalizationTest, LocaleSwitchNotifiesAndRefusesUnknownCodes) {
    std::vector<std::string> changes;
    Localization::OnSelectedLocaleChanged().Add([&](const std::string& code) { changes.push_back(code); });
    EXPECT_EQ(Localization::AvailableLocales(), (std::vector<std::string>{"th", "en"}));
    EXPECT_EQ(Localization::SelectedLocale(), "th");
    EXPECT_TRUE(Localization::SetSelectedLocale("en"));
    // Selecting the current locale again succeeds but raises no second notification, which is why
    // changes holds a single "en" at the end.
    EXPECT_TRUE(Localization::SetSelectedLocale("en"));
    LogCapture log;
    // A refused code leaves the selection and the list of changes as they were.
    EXPECT_FALSE(Localization::SetSelectedLocale("fr"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"fr\""));
    EXPECT_EQ(Localization::SelectedLocale(), "en");
    EXPECT_EQ(changes, std::vector<std::string>{"en"});
    EXPECT_EQ(Localization::GetString("Menu.Labels", "gameover.respawn"), "Respawn");
}

// Covers two starting points: between frames, where the next Step completes the operation, and
// inside a component's Update, where the rest of that same frame must still see it unfinished.
TEST_F(LocalizationTest, InitialisationCompletesOneFrameLater) {
    World world;
    world.Step(1.0 / 120);
    auto op = Localization::InitializationOperation();
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone);
    // Initialize hands back the operation already under way instead of starting another.
    EXPECT_EQ(Localization::Initialize(), op) << "one operation";
    world.Step(1.0 / 120);
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(Localization::IsInitialized());

    // Started inside a frame (Update): not done in that frame's later steps.
    Localization::Reset();
    // Starts the initialisation in its first Update and watches it from LateUpdate, the later
    // phase of the same frame.
    struct Starter : Component {
        AsyncOperationPtr op;
        bool doneInLateUpdate = false;
        void Update() override {
            if (!op) op = Localization::Initialize();
        }
        void LateUpdate() override {
            // Latches, so a completion seen in one LateUpdate is not lost in a later one.
            if (op) doneInLateUpdate = doneInLateUpdate || op->isDone;
        }
    };
    Starter* starter = world.CreateGameObject("Starter")->AddComponent<Starter>();
    world.Step(1.0 / 120);
    ASSERT_TRUE(starter->op);
    EXPECT_FALSE(starter->doneInLateUpdate);
    EXPECT_FALSE(starter->op->isDone);
    world.Step(1.0 / 120);
    EXPECT_TRUE(starter->op->isDone);
}

TEST_F(LocalizationTest, LoadsTableFilesAndRejectsMalformedOnes) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("l10n-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so each file is complete before
    // LoadTables reads it. Binary mode keeps the bytes as written.
    auto write = [&](const char* name, const char* text) { std::ofstream(dir / name, std::ios::binary) << text; };
    write("Menu.Labels.th.json", R"({"word.eqquip": "สวมใส่", "skill.amountUnit": "{0} ครั้ง"})");
    // The last value is missing, which makes the whole file a parse error even though its first
    // entry is well formed.
    write("Menu.Labels.en.json", R"({"word.eqquip": "Equip", "skill.amountUnit": )");
    write("ItemNames.en.json", R"({"item.505.name": 505})");
    LogCapture log;
    // One bad file is enough for a false result, yet the good Thai file is still loaded, as the
    // lookup with 3 below shows.
    EXPECT_FALSE(Localization::LoadTables(dir.string()));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Menu.Labels.en.json: parse error at byte"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ItemNames.en.json: the value of key \"item.505.name\" is not a string"));
    EXPECT_EQ(Localization::GetString("Menu.Labels", "skill.amountUnit", 3), "3 ครั้ง");
    Localization::SetSelectedLocale("en");
    // The malformed English table is empty: Thai is the fallback.
    EXPECT_EQ(Localization::GetString("Menu.Labels", "word.eqquip"), "สวมใส่");
    // The number 505 is refused, not converted to text, so the key counts as absent.
    EXPECT_FALSE(Localization::HasKey("ItemNames", "item.505.name"));
    fs::remove_all(dir);
}

// Runs the loader over the tables in the default directory, so a malformed file there fails this
// test.
TEST_F(LocalizationTest, GameTablesInTheAssetsAreValid) {
    LogCapture log;
    EXPECT_TRUE(Localization::LoadTables(Localization::DefaultTableDir()));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
