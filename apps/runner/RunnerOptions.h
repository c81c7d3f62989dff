#pragma once
// Command line of the `runner` executable. Parse never exits the process:
// it returns what main should do (run, print and exit 0, or exit 2 with a
// one-line reason).
#include <optional>
#include <string>

namespace runner {

struct RunnerOptions {
    enum class Platform { Desktop, Phone };

    bool headless = false;
    // Unset: 10 s headless, no limit in a window.
    std::optional<double> seconds;
    double dt = 1.0 / 120.0;  // seconds per frame
    unsigned long long seed = 1;
    Platform platform = Platform::Desktop;
    std::string scriptFile;
    // Drive the run with the soak bot of this seed instead of a script file.
    std::optional<unsigned long long> botSeed;
    // Snapshots and the dump carry a `process` section (the memory in use and its peak).
    bool processStats = false;
    std::string traceFile;
    double snapshotEvery = 0;  // seconds of run time; 0: none
    std::string dumpFile;
    // "http://HOST:PORT" of a runner-services process; empty: the embedded services.
    std::string servicesUrl;
    std::string dataDir;  // empty: a fresh temporary folder headless, the user's folder otherwise
    // Paces frames to the wall clock (the window-less fallback of a desktop run).
    bool realTime = false;
    // Desktop: render the run at the fixed --dt, write the last frame here as PNG and exit.
    std::string screenshotFile;

    double RunSeconds() const;  // <= 0: until stopped
    // Run seconds of a run stepped at the fixed --dt: RunSeconds(), or the
    // screenshot run's 1 s default. <= 0: until stopped.
    double SteppedSeconds() const;
};

// The most frames one run may step (--seconds / --dt).
inline constexpr double kMaxRunFrames = 1e9;

struct ParseResult {
    enum class Action { Run, Exit };
    Action action = Action::Run;
    int exitCode = 0;
    std::string output;  // for stdout (help, version)
    std::string error;   // one line for stderr, without the "runner: " prefix
    RunnerOptions options;
};

ParseResult ParseRunnerOptions(int argc, const char* const* argv);

// Empty when the options make a run, else the one-line reason: numbers in
// their ranges, at most kMaxRunFrames frames, the script a file, no output
// on the script or on another output. Parse checks it; so does a run.
std::string CheckRunnerOptions(const RunnerOptions& options);

}  // namespace runner
