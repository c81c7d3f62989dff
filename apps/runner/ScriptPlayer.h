#pragma once
// Plays a read script against the current world, for the headless runner and
// the window alike: each frame runs the lines that are due. A "wait" line
// holds the script until its UI element could be clicked, at most its limit
// in run seconds; the lines after it move on by the time it held.
#include <functional>
#include <string>
#include <vector>

#include "apps/runner/ScriptReader.h"

namespace runner {

class ScriptPlayer {
public:
    // `started` is told of each line as it starts (a wait once, when it
    // begins to hold): the trace.
    explicit ScriptPlayer(std::vector<ScriptAction> script, std::function<void(const ScriptAction&)> started = {})
        : script_(std::move(script)), started_(std::move(started)) {}

    // Runs the lines due at run time `now`. Empty, or "script line N: REASON"
    // for the line that failed; the lines after a failed one are not run.
    std::string RunDue(double now);
    // One action, run now; empty on success, else the reason.
    static std::string Apply(const ScriptAction& action);

private:
    std::vector<ScriptAction> script_;
    std::function<void(const ScriptAction&)> started_;
    size_t next_ = 0;
    double held_ = 0;         // run seconds spent holding at waits so far
    double waitBegan_ = -1;   // run time the holding wait began, -1 when none
};

}  // namespace runner
