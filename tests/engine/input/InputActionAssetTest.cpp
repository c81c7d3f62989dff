// Loading input-action assets: the game's PlayerControls map and malformed texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"

using namespace engine;

namespace {

// Loads input-action assets from a file and from strings, and checks both the good result and the
// error text. The real asset is also driven through a World, to show that its bindings reach the
// callbacks. The broken texts must give no asset and a reason that names its source. A last test
// feeds hostile characters and very long names, to check that the reason stays short and
// printable.
const std::string kPlayerControls = std::string(RUNNER_ASSET_DIR) + "/input/PlayerControls.json";

TEST(InputActionAssetTest, LoadsThePlayerControlsMap) {
    // The asset may be absent where the tests run, and then the test is skipped instead of
    // failing.
    if (!std::filesystem::exists(kPlayerControls)) GTEST_SKIP() << "no " << kPlayerControls;
    std::string error;
    auto asset = InputActionAsset::LoadFromFile(kPlayerControls, &error);
    ASSERT_TRUE(asset) << error;
    EXPECT_EQ(asset->name(), "PlayerControls");
    InputActionMap* player = asset->FindActionMap("Player");
    ASSERT_TRUE(player);
    std::vector<std::string> names;
    for (auto& a : player->actions()) names.push_back(a->name());
    // Comparing whole vectors checks the order of the actions as well as their names.
    EXPECT_EQ(names, (std::vector<std::string>{"Move", "Jump", "Slide", "Shoot", "RunX2", "Shield", "Skill1", "Skill2",
                                               "Skill3", "Skill4", "Pause"}));
    InputAction* move = player->FindAction("Move");
    EXPECT_EQ(move->type(), InputAction::Type::Value);
    EXPECT_TRUE(move->initialStateCheck());
    EXPECT_EQ(move->bindings().size(), 10u);

    // S is both the down part of Move and the Slide key.
    World world;
    int slides = 0;
    // Starts at (9,9), which the S key cannot produce, so a callback that never ran shows up in
    // the last check.
    Vec2 steer(9.f);
    player->FindAction("Slide")->performed.Add([&](InputAction::CallbackContext&) { ++slides; });
    move->performed.Add([&](InputAction::CallbackContext& c) { steer = c.ReadValue<Vec2>(); });
    player->Enable();
    // The key press is only queued here, and the Step below applies it and runs both callbacks.
    world.GetSystem<InputSystem>().Press("<Keyboard>/s");
    world.Step(1.0 / 120);
    EXPECT_EQ(slides, 1);
    EXPECT_EQ(steer, Vec2(0.f, -1.f));
}

TEST(InputActionAssetTest, MalformedAssetsFailWithSourceAndPlace) {
    // Pairs a broken text with a piece of the reason it must give. Only a piece is compared, so
    // the wording around it may change.
    struct Case {
        const char* text;
        const char* fragment;
    };
    // The texts go from broken JSON to wrong structure and then to bad bindings. In the first one,
    // byte 25, counted from 1, is the brace that arrives while the "maps" array is still open.
    const Case cases[] = {
        {R"({"name": "X", "maps": [ })", "fixture.json: parse error at byte 25"},
        {R"([])", "root must be an object"},
        {R"({"name": "X"})", "\"maps\" must be an array"},
        {R"({"maps": [{"name": "P", "actions": [{"name": "Jump", "type": "Hold"}]}]})", "unknown type \"Hold\""},
        {R"({"maps": [{"name": "P", "actions": [{"name": "Jump"}, {"name": "Jump"}]}]})", "\"Jump\" is declared twice"},
        {R"({"maps": [{"name": "P", "actions": [{"name": "Jump", "type": 3}]}]})", "\"type\" must be a string"},
        {R"({"maps": [{"name": "P", "actions": [{"name": "Jump", "type": "Button"}],
             "bindings": [{"path": "<Keyboard>/space", "action": "Jumb"}]}]})",
         "binding 0 (\"<Keyboard>/space\") names no action of the map: \"Jumb\""},
        {R"({"maps": [{"name": "P", "actions": [{"name": "Jump", "type": "Button"}],
             "bindings": [{"path": "<Keyboard>/spacebar", "action": "Jump"}]}]})",
         "unknown control path \"<Keyboard>/spacebar\""},
        {R"({"maps": [{"name": "P", "actions": [{"name": "Move"}],
             "bindings": [{"name": "up", "path": "<Keyboard>/w", "action": "Move", "isPartOfComposite": true}]}]})",
         "composite part with no composite before it"},
        {R"({"maps": [{"name": "P", "actions": [{"name": "Move"}],
             "bindings": [{"path": "2DVector", "action": "Move", "isComposite": true},
                          {"name": "forward", "path": "<Keyboard>/w", "action": "Move", "isPartOfComposite": true}]}]})",
         "unknown 2D vector part \"forward\""},
        {R"({"maps": [{"name": "P", "actions": [{"name": "Move"}],
             "bindings": [{"path": "1DAxis", "action": "Move", "isComposite": true}]}]})",
         "unsupported composite \"1DAxis\""},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps an error logged by an earlier text from satisfying
        // the check for this one.
        LogCapture log;
        std::string error;
        auto asset = InputActionAsset::LoadFromString(c.text, "fixture.json", &error);
        EXPECT_FALSE(asset) << c.text;
        EXPECT_NE(error.find("fixture.json: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << "got: " << error;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "fixture.json")) << c.text;
    }
    std::string error;
    // With no source name passed in, the path itself must appear in the reason.
    EXPECT_FALSE(InputActionAsset::LoadFromFile("/nonexistent/controls.json", &error));
    EXPECT_NE(error.find("/nonexistent/controls.json"), std::string::npos);
}

TEST(InputActionAssetTest, ReasonsAreOnePrintableLineOfBoundedSize) {
    // The parser quotes what it read last, names come from the file: raw
    // newlines or broken UTF-8 there must not reach the log as they are.
    const std::string longName = std::string(5000, 'n') + "\n";
    // The first text has a raw newline and bytes that are not UTF-8. The second declares one map
    // name twice, with an escaped newline and control character in it. The third repeats an action
    // name of 5000 letters plus a newline, so quoting it whole would break the size limit.
    const std::string cases[] = {
        "{\"name\": \"X\", \"maps\": [{\"name\": \"P\",\n   \xff\xfe}]}",
        R"({"maps": [{"name": ")" + std::string("a\\nb\\u0001") + R"("}, {"name": "a\nb\u0001"}]})",
        R"({"maps": [{"name": "P", "actions": [{"name": ")" + longName.substr(0, 5000) + R"(\n"}, {"name": ")" +
            longName.substr(0, 5000) + R"(\n"}]}]})",
    };
    for (const std::string& text : cases) {
        LogCapture log;
        std::string error;
        EXPECT_FALSE(InputActionAsset::LoadFromString(text, "fixture.json", &error));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind("fixture.json: ", 0), 0u) << error;
        EXPECT_LE(error.size(), 700u);
        // The loop variable is unsigned because a plain char may be negative for bytes above 0x7F
        // and would then fail the lower limit. Other high bytes are let through, so valid UTF-8
        // may stay in the reason, but 0xFE and 0xFF never occur in it.
        for (unsigned char c : error) EXPECT_TRUE(c >= 0x20 && c != 0x7F && c != 0xFF && c != 0xFE) << error;
    }
}

}  // namespace
