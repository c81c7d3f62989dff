// The script reader in-process: where its limits lie.
#include "apps/runner/ScriptReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runner {
namespace {

std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

TEST(ScriptReaderTest, NestingIsCountedFromTheLineItselfAndStringsDoNotCount) {
    struct Case {
        std::string line;
        std::string error;  // empty: read
    };
    // 63 arrays inside the line's object reach level 64 and pass; 64 reach 65. With [{"a": ...}]
    // the outer levels take 3, so 61 more pass and 62 do not.
    const Case cases[] = {
        // The line's object is level 1, "args" level 2.
        {R"({"t": 0, "invoke": "A.B", "args": )" + Nested(63) + "}", ""},
        {R"({"t": 0, "invoke": "A.B", "args": )" + Nested(64) + "}", "line 1: nested deeper than 64 levels"},
        {R"({"t": 0, "invoke": "A.B", "args": [{"a": )" + Nested(61) + "}]}", ""},
        {R"({"t": 0, "invoke": "A.B", "args": [{"a": )" + Nested(62) + "}]}", "line 1: nested deeper than 64 levels"},
        // Brackets inside strings, escaped quotes included, are text.
        {R"({"t": 0, "invoke": "A.B", "args": [")" + std::string(500, '[') + R"(\"[[["]})", ""},
    };
    for (const Case& c : cases) {
        std::vector<ScriptAction> actions;
        std::string error;
        const bool ok = ScriptReader::Parse(c.line + "\n", &actions, &error);
        EXPECT_EQ(ok, c.error.empty()) << c.line.substr(0, 80);
        // For a line that reads well this also checks that the error stays empty.
        EXPECT_EQ(error, c.error) << c.line.substr(0, 80);
        if (ok) {
            EXPECT_EQ(actions.size(), 1u);
        }
    }
}

TEST(ScriptReaderTest, EveryBadNumberIsAReasonNotAnException) {
    const char* lines[] = {
        R"({"t": 1e400, "press": "<Keyboard>/space"})",
        R"({"t": -1e400, "press": "<Keyboard>/space"})",
        R"({"t": 0, "axis": {"control": "<Gamepad>/leftStick", "value": [0, 1e999]}})",
        R"({"t": 0, "fail": {"function": "play", "count": 1e400}})",
        R"({"t": 0, "state": 99999999999999999999999})",
        R"({"t": 0, "fail": {"function": "play", "count": 18446744073709551616}})",
    };
    for (const char* line : lines) {
        std::string error;
        // Starts as true, so that a call that throws cannot pass for a refusal.
        bool ok = true;
        // No list is passed for the actions, as each line is to be refused.
        EXPECT_NO_THROW(ok = ScriptReader::Parse(std::string(line) + "\n", nullptr, &error)) << line;
        EXPECT_FALSE(ok) << line;
        EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
    }
}

TEST(ScriptReaderTest, AWaitNamesItsElementAndALimitWithinAnHour) {
    struct Case {
        const char* line;
        bool ok;
    };
    // The limit must be above 0 and at most 3600 s. A missing or empty member, an unknown one, or
    // a bare string is refused.
    const Case cases[] = {
        {R"({"t": 0, "wait": {"path": "Canvas/A", "seconds": 3600}})", true},
        {R"({"t": 0, "wait": {"path": "Canvas/A", "seconds": 0.01}})", true},
        {R"({"t": 0, "wait": {"path": "Canvas/A", "seconds": 0}})", false},
        {R"({"t": 0, "wait": {"path": "Canvas/A", "seconds": 3601}})", false},
        {R"({"t": 0, "wait": {"path": "Canvas/A"}})", false},
        {R"({"t": 0, "wait": {"path": "", "seconds": 1}})", false},
        {R"({"t": 0, "wait": {"path": "Canvas/A", "seconds": 1, "then": 2}})", false},
        {R"({"t": 0, "wait": "Canvas/A"})", false},
    };
    for (const Case& c : cases) {
        std::vector<ScriptAction> actions;
        std::string error;
        EXPECT_EQ(ScriptReader::Parse(std::string(c.line) + "\n", &actions, &error), c.ok) << c.line << ": " << error;
        if (c.ok) {
            // Stops the test before actions[0] is read from an empty list.
            ASSERT_EQ(actions.size(), 1u);
            EXPECT_EQ(actions[0].kind, ScriptAction::Kind::Wait);
            EXPECT_EQ(actions[0].target, "Canvas/A");
        } else {
            // The reason must come from the check of the wait itself, not from some other rule.
            EXPECT_EQ(error.rfind("line 1: \"wait\" ", 0), 0u) << error;
        }
    }
}

}  // namespace
}  // namespace runner
