/*
 * Carries out checked script actions by handing each one to the engine as control input, a UI path
 * or a named operation. RunDue walks the list from next_ and passes due lines to Apply, where an
 * empty string means success. A wait line stays current over several calls, and the time it took
 * goes into held_, which delays the lines behind it. Run times given to RunDue must therefore not
 * go back.
 */
#include "apps/runner/ScriptPlayer.h"

#include "engine/core/Format.h"
#include "engine/core/Operations.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UIPath.h"

namespace runner {

std::string ScriptPlayer::Apply(const ScriptAction& a) {
    std::string error;
    switch (a.kind) {
        case ScriptAction::Kind::Press:
        case ScriptAction::Kind::Release:
        case ScriptAction::Kind::Axis: {
            auto& input = engine::World::current().GetSystem<engine::InputSystem>();
            bool ok = a.kind == ScriptAction::Kind::Press     ? input.Press(a.target)
                      : a.kind == ScriptAction::Kind::Release ? input.Release(a.target)
                                                              : input.SetAxis(a.target, engine::Vec2(a.x, a.y));
            if (ok) return "";
            return std::string(a.kind == ScriptAction::Kind::Axis ? "cannot set " : "cannot ") +
                   ScriptActionName(a.kind) + " \"" + a.target + "\" (unknown control or a value that does not suit it)";
        }
        case ScriptAction::Kind::Click: return engine::UIPath::Click(a.target, &error) ? "" : error;
        case ScriptAction::Kind::Type: return engine::UIPath::Type(a.target, a.text, &error) ? "" : error;
        case ScriptAction::Kind::State:
            return engine::Operations::Call("GameManager.SetGameState", a.args, &error) ? "" : error;
        case ScriptAction::Kind::Invoke: return engine::Operations::Call(a.target, a.args, &error) ? "" : error;
        case ScriptAction::Kind::Fail:
            return engine::Operations::Call("Functions.FailNext", a.args, &error) ? "" : error;
        // A single check that does not hold; the limit in a.seconds is applied by RunDue.
        case ScriptAction::Kind::Wait:
            return engine::UIPath::Ready(a.target, &error) ? "" : error;
    }
    return "unknown action";
}

std::string ScriptPlayer::RunDue(double now) {
    // The tolerance lets a line run when summed frame times land just short of it. After a wait
    // begun at 2 and met at 3.5, held_ is 1.5 and a line at t 4 is due at 5.5.
    while (next_ < script_.size() && script_[next_].t + held_ <= now + 1e-9) {
        const ScriptAction& a = script_[next_];
        std::string reason;
        if (a.kind == ScriptAction::Kind::Wait) {
            if (waitBegan_ < 0) {
                waitBegan_ = now;
                if (started_) started_(a);
            }
            reason = Apply(a);
            if (reason.empty()) {
                held_ += now - waitBegan_;
                waitBegan_ = -1;
                ++next_;
                continue;
            }
            // next_ still points at the wait, so the next call tests the same element again.
            if (now - waitBegan_ < a.seconds - 1e-9) return "";
            reason = "still waiting after " + engine::Format::Shortest(a.seconds) + " s: " + reason;
        } else {
            // Moved on before the action runs, so a later call does not repeat the line even if it
            // failed.
            ++next_;
            if (started_) started_(a);
            reason = Apply(a);
        }
        if (!reason.empty()) return "script line " + std::to_string(a.line) + ": " + reason;
    }
    return "";
}

}  // namespace runner
