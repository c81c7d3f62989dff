// Control paths: canonical names, case-insensitive lookup, unknown paths.
#include <gtest/gtest.h>

#include "engine/input/InputControlPath.h"

using namespace engine;

// Each row goes through Parse. A known path must give an id whose Name is the canonical spelling,
// not the caller's: "<Gamepad>/a" comes back as "<Gamepad>/buttonSouth", and
// "<keyboard>/LEFTSHIFT" as "<Keyboard>/leftShift".
TEST(InputControlPathTest, ParsesKnownPathsCaseInsensitively) {
    struct Case {
        const char* path;
        const char* canonical;  // nullptr: unknown
        // Not compared for unknown paths, so those rows leave it value-initialised.
        InputControlKind kind;
    };
    const Case cases[] = {
        {"<Keyboard>/w", "<Keyboard>/w", InputControlKind::Button},
        {"<Keyboard>/W", "<Keyboard>/w", InputControlKind::Button},
        {"<keyboard>/LEFTSHIFT", "<Keyboard>/leftShift", InputControlKind::Button},
        {"<Keyboard>/1", "<Keyboard>/1", InputControlKind::Button},
        {"<Keyboard>/upArrow", "<Keyboard>/upArrow", InputControlKind::Button},
        {"<Keyboard>/escape", "<Keyboard>/escape", InputControlKind::Button},
        {"<Mouse>/rightButton", "<Mouse>/rightButton", InputControlKind::Button},
        {"<Mouse>/position", "<Mouse>/position", InputControlKind::Vector},
        {"<Gamepad>/leftStick", "<Gamepad>/leftStick", InputControlKind::Vector},
        {"<Gamepad>/rightTrigger", "<Gamepad>/rightTrigger", InputControlKind::Axis},
        {"<Gamepad>/dpad", "<Gamepad>/dpad", InputControlKind::Vector},
        {"<Gamepad>/DPad/Up", "<Gamepad>/dpad/up", InputControlKind::Button},
        {"<Gamepad>/a", "<Gamepad>/buttonSouth", InputControlKind::Button},
        {"<Gamepad>/select", "<Gamepad>/select", InputControlKind::Button},
        {"<Keyboard>/ww", nullptr, {}},
        {"<Keyboard>", nullptr, {}},
        {"Keyboard/w", nullptr, {}},
        {"<Joystick>/trigger", nullptr, {}},
        {"<Gamepad>/dpad/upp", nullptr, {}},
        {"", nullptr, {}},
    };
    for (const Case& c : cases) {
        auto id = InputControlPath::Parse(c.path);
        // An unknown path must give an empty result. The row ends here because there is no id to
        // dereference for the Name and Kind checks.
        if (!c.canonical) {
            EXPECT_FALSE(id) << c.path;
            continue;
        }
        // ASSERT rather than EXPECT, since the next two lines dereference the result.
        ASSERT_TRUE(id) << c.path;
        EXPECT_EQ(InputControlPath::Name(*id), c.canonical) << c.path;
        EXPECT_EQ(InputControlPath::Kind(*id), c.kind) << c.path;
    }
}

// Affects holds in both directions between the whole pad and one of its directions, but not
// between two directions: up and down share a parent and still stay independent.
TEST(InputControlPathTest, DpadAndItsPartsAffectEachOther) {
    // Dereferenced unchecked, so these three paths must stay known to Parse.
    int dpad = *InputControlPath::Parse("<Gamepad>/dpad");
    int up = *InputControlPath::Parse("<Gamepad>/dpad/up");
    int down = *InputControlPath::Parse("<Gamepad>/dpad/down");
    EXPECT_TRUE(InputControlPath::Affects(up, dpad));
    EXPECT_TRUE(InputControlPath::Affects(dpad, up));
    EXPECT_FALSE(InputControlPath::Affects(up, down));
}
