#pragma once
// Reads a runner script: JSON Lines, one timed action per line,
//   {"t": SECONDS, ACTION}
// ACTION one of "press"/"release": CONTROL, "axis": {"control", "value": [x, y]},
// "click": UIPATH, "type": {"path", "text"}, "state": STATE,
// "invoke": NAME with optional "args": [...],
// "fail": {"function", "count", "mode" ("fail" by default, "late", "lost"), "seconds"},
// "wait": {"path": UIPATH, "seconds"}: the script holds until that element
// could be clicked, at most that many run seconds, and the lines after it
// move on by the time it held.
// Blank lines are skipped. Times are run seconds and must not decrease.
// Every line is checked before the run starts; a bad one gives a one-line
// reason (input quoted in it is cut and escaped), never an exception.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace runner {

struct ScriptAction {
    enum class Kind { Press, Release, Axis, Click, Type, State, Invoke, Fail, Wait };
    int line = 0;  // 1-based line of the file
    double t = 0;
    Kind kind = Kind::Press;
    std::string target;  // control, UI path, state, operation or function name
    std::string text;    // "type"
    float x = 0, y = 0;  // "axis"
    int count = 0;       // "fail"
    std::string mode;    // "fail": fail, late or lost
    double seconds = 0;  // "fail" late: the delay of the answer; "wait": its limit
    nlohmann::ordered_json args = nlohmann::ordered_json::array();  // "invoke", "state"
    nlohmann::ordered_json source;  // the line as read (for the trace)
};

const char* ScriptActionName(ScriptAction::Kind kind);

class ScriptReader {
public:
    // Arrays and objects nested deeper than this refuse the line.
    static constexpr int kMaxDepth = 64;

    // False with "line N: REASON" in *error (the first bad line).
    static bool Parse(const std::string& text, std::vector<ScriptAction>* actions, std::string* error);
    // False with "script FILE line N: REASON" or "cannot read script FILE".
    static bool ReadFile(const std::string& path, std::vector<ScriptAction>* actions, std::string* error);
};

}  // namespace runner
