#pragma once
// One run of the game without a window: fixed time step, seeded random,
// scripted actions, optional trace, snapshots and final dump. The runner
// executable calls it for --headless, and as the fallback when no desktop
// window is built (paced to the wall clock, until stopped); tests call it
// in-process.
//
// Per frame k (1-based; run time before it (k-1) * dt): every script action
// with t <= that time is applied in file order, then World::Step(dt), then a
// snapshot record when the run time has reached the next multiple of
// --snapshot-every.
//
// Exit codes: 0 the time ran out (or a stop was requested), 1 the run broke
// (scene build or frame threw, an output could not be written), 2 bad
// arguments or script, 3 a script action failed.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/runner/RunnerOptions.h"
#include "apps/runner/ScriptReader.h"

namespace engine {
class World;
}

namespace runner {

class HeadlessRunner {
public:
    struct Result {
        int exitCode = 0;
        std::string error;  // one line, without the "runner: " prefix
        long long frames = 0;
    };

    explicit HeadlessRunner(RunnerOptions options) : options_(std::move(options)) {}
    Result Run();

    // The snapshot object: time (scaled game seconds), frame, state (the
    // "state" of the section "game", else null), timeScale, then every section.
    static nlohmann::ordered_json Snapshot(const engine::World& world);

    // Ends a run after its current frame; safe in a signal handler.
    static void RequestStop();

private:
    RunnerOptions options_;
};

}  // namespace runner
