/*
 * Checks the input map that the movement code reads its actions from. One test builds it from the
 * real asset and compares each action with a table in order: name, type and binding paths. The
 * other feeds in a short text and checks that an incomplete map is refused as a whole. A change to
 * the asset's bindings therefore has to be made in the table as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/run/PlayerControls.h"

namespace game::testing {
namespace {

using Type = engine::InputAction::Type;

// One row of the table. The paths are compared as a whole list, so a missing, extra or reordered
// binding fails the test.
struct ExpectedAction {
    const char* name;
    Type type;
    std::vector<std::string> paths;  // binding paths in order; the composite as "2DVector"
};

TEST(MotionInputMapTest, TheRealAssetHoldsEveryActionWithItsBindings) {
    engine::Log::SetStderr(false);
    PlayerControls controls;
    std::string error;
    ASSERT_TRUE(controls.Build(&error)) << error;
    ASSERT_NE(controls.asset, nullptr);
    EXPECT_EQ(controls.asset->name(), "PlayerControls");
    ASSERT_NE(controls.map, nullptr);
    EXPECT_EQ(controls.map->name(), "Player");

    // The S key stands under both Move and Slide, so a single press reaches both actions.
    const std::vector<ExpectedAction> expected = {
        {"Move", Type::Value,
         {"2DVector", "<Keyboard>/w", "<Gamepad>/dpad/up", "<Keyboard>/s", "<Gamepad>/dpad/down", "<Keyboard>/a",
          "<Gamepad>/dpad/left", "<Keyboard>/d", "<Gamepad>/dpad/right", "<Gamepad>/leftStick"}},
        {"Jump", Type::Button, {"<Keyboard>/space", "<Gamepad>/buttonSouth"}},
        {"Slide", Type::Button, {"<Mouse>/rightButton", "<Keyboard>/s", "<Gamepad>/buttonEast"}},
        {"Shoot", Type::Button, {"<Keyboard>/j", "<Gamepad>/buttonWest"}},
        {"RunX2", Type::Button, {"<Keyboard>/l", "<Gamepad>/select"}},
        {"Shield", Type::Button, {"<Keyboard>/k", "<Gamepad>/buttonNorth"}},
        {"Skill1", Type::Button, {"<Keyboard>/1", "<Gamepad>/leftShoulder"}},
        {"Skill2", Type::Button, {"<Keyboard>/2", "<Gamepad>/rightShoulder"}},
        {"Skill3", Type::Button, {"<Keyboard>/3", "<Gamepad>/leftTrigger"}},
        {"Skill4", Type::Button, {"<Keyboard>/4", "<Gamepad>/rightTrigger"}},
        {"Pause", Type::Button, {"<Gamepad>/start"}},
    };
    const auto& actions = controls.map->actions();
    // Must stop the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(actions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ExpectedAction& e = expected[i];
        SCOPED_TRACE(e.name);
        const engine::InputAction& a = *actions[i];
        EXPECT_EQ(a.name(), e.name) << "declaration order";
        EXPECT_EQ(a.type(), e.type);
        // Only Move is of type Value, so it alone is expected to have the initial state check set;
        // the buttons have it off.
        EXPECT_EQ(a.initialStateCheck(), e.type == Type::Value);
        std::vector<std::string> paths;
        for (const auto& b : a.bindings()) {
            paths.push_back(b.path);
            EXPECT_TRUE(b.groups.empty());
            EXPECT_TRUE(b.processors.empty());
            EXPECT_TRUE(b.interactions.empty());
        }
        EXPECT_EQ(paths, e.paths);
    }
    const auto& move = controls.Move->bindings();
    // One composite, eight parts and the stick make ten. The parts come in pairs, keyboard first
    // and then gamepad, for each direction.
    ASSERT_EQ(move.size(), 10u);
    EXPECT_TRUE(move[0].isComposite);
    EXPECT_EQ(move[0].name, "2D Vector");
    const char* parts[] = {"up", "up", "down", "down", "left", "left", "right", "right"};
    for (size_t i = 0; i < 8; ++i) {
        // Index 0 is the composite itself, so part i is binding i + 1.
        EXPECT_TRUE(move[i + 1].isPartOfComposite);
        EXPECT_EQ(move[i + 1].name, parts[i]);
    }
    EXPECT_FALSE(move[9].isPartOfComposite);
    EXPECT_EQ(controls.Move->expectedControlType(), "Vector2");
}

TEST(MotionInputMapTest, AMissingActionFailsTheBuild) {
    engine::Log::SetStderr(false);
    PlayerControls controls;
    std::string error;
    // Valid JSON with Move as its single action, so the build fails on a missing action and not on
    // the syntax.
    const std::string text =
        R"({"name":"PlayerControls","maps":[{"name":"Player","id":"x","actions":[{"name":"Move","type":"Value","id":"a","expectedControlType":"Vector2","processors":"","interactions":"","initialStateCheck":true}],"bindings":[]}],"controlSchemes":[]})";
    EXPECT_FALSE(controls.BuildFromString(text, &error));
    EXPECT_NE(error.find("Jump"), std::string::npos) << error;
    EXPECT_FALSE(controls.built());
    // Move was present in the text, yet it stays null: a failed build hands out no part of the
    // map.
    EXPECT_EQ(controls.Move, nullptr);
    // Text that is not JSON is reported through the return value too.
    EXPECT_FALSE(controls.BuildFromString("{not json", &error));
}

}  // namespace
}  // namespace game::testing
