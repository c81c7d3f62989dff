/*
 * Steps the game at a fixed dt without a window and records what happened. Run checks the options,
 * loads a script or generates the bot's, picks a data folder, sets the engine's process-wide
 * state, then builds services and World and loops over frames. Snapshot feeds both the periodic
 * trace records and the final dump. Signals, RequestStop and the Runner.End operation all set one
 * flag, which the loop reads before each frame. Cleanup relies on the declaration order of Run's
 * locals, so moving one changes what outlives what.
 */
#include "apps/runner/HeadlessRunner.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "apps/runner/RunnerServices.h"
#include "apps/runner/ScriptPlayer.h"
#include "apps/runner/SoakBot.h"
#include "apps/runner/TraceWriter.h"
#include "engine/core/Application.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "game/progress/IsoTime.h"
#include "game/scenes/Scenes.h"

namespace runner {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The process's resident memory now and at its peak, in KiB, as the system
// reports them (VmRSS and VmHWM); null where it reports none.
Json ProcessStats() {
    // Both keys are present from the start, so the section has the same shape when the status file
    // cannot be opened.
    Json out{{"rssKb", nullptr}, {"peakRssKb", nullptr}};
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        const char* key = line.rfind("VmRSS:", 0) == 0 ? "rssKb" : line.rfind("VmHWM:", 0) == 0 ? "peakRssKb" : nullptr;
        // Both prefixes are six characters long; strtoll skips the blanks after them and stops at
        // the unit.
        if (key) out[key] = std::strtoll(line.c_str() + 6, nullptr, 10);
    }
    return out;
}

constexpr int kGameScene = 1;
// A signal handler may write this type. The flag is shared by the whole process, so one request
// reaches whichever run is looping.
volatile std::sig_atomic_t gStop = 0;

void OnStopSignal(int) { gStop = 1; }

// Installs the stop handlers for the run and restores the previous ones.
class StopSignals {
public:
    StopSignals() {
        struct sigaction sa {};
        sa.sa_handler = &OnStopSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &oldInt_);
        sigaction(SIGTERM, &sa, &oldTerm_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// A fresh folder under the system temporary folder, removed with everything in it.
class TempDir {
public:
    // On failure path_ stays empty, so the destructor removes only a folder that this object
    // created.
    bool Create(std::string* error) {
        // TMPDIR may name a missing folder or a file: say so instead of throwing.
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        if (ec) {
            const char* tmpdir = std::getenv("TMPDIR");
            *error = "no usable temporary folder (TMPDIR " + engine::Format::Quoted(tmpdir ? tmpdir : "") +
                     ": " + ec.message() + "); set TMPDIR to a folder or give --data-dir";
            return false;
        }
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // and holds the real name afterwards.
        std::string pattern = (base / "runner-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            *error = "cannot create a temporary data directory in " + base.string() + ": " + std::strerror(errno) +
                     "; set TMPDIR to a writable folder or give --data-dir";
            return false;
        }
        path_ = pattern;
        return true;
    }
    ~TempDir() {
        if (path_.empty()) return;
        // The error_code form keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

bool WriteFile(const std::string& path, const std::string& text, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Buffered text may fail only when it is written out, for example on a full disk, so the flush
    // comes before the check.
    out.flush();
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// One line without indentation. Invalid UTF-8 is replaced, because the default handler would throw
// in the middle of writing a record.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

void HeadlessRunner::RequestStop() { gStop = 1; }

Json HeadlessRunner::Snapshot(const engine::World& world) {
    Json sections = engine::Operations::Snapshot();
    Json out;
    out["time"] = world.time().time;
    out["frame"] = world.time().frameCount;
    out["state"] = nullptr;
    // The section may be an object with a "state" field or a bare string, which is then itself the
    // state; anything else leaves null.
    if (sections.contains("game")) {
        const Json& g = sections["game"];
        if (g.is_object() && g.contains("state")) out["state"] = g["state"];
        else if (g.is_string()) out["state"] = g;
    }
    out["timeScale"] = world.time().timeScale;
    for (auto& [name, value] : sections.items()) {
        // The fixed fields are already in place, so a section named "time" is dropped with a
        // warning and cannot overwrite the game time.
        if (out.contains(name)) {
            engine::Log::Warning("snapshot section \"" + name + "\" clashes with a snapshot field; left out");
            continue;
        }
        out[name] = value;
    }
    return out;
}

HeadlessRunner::Result HeadlessRunner::Run() {
    Result result;
    // Returns a copy of the result, so the frame count reached so far goes out with the error.
    auto fail = [&](int code, std::string reason) {
        result.exitCode = code;
        result.error = std::move(reason);
        return result;
    };
    const RunnerOptions& o = options_;
    // Clears a stop left by an earlier run in this process; a request made before this line is
    // therefore lost.
    gStop = 0;
    // Options can be built without the command line parser, and the divisions by dt below need it
    // checked.
    if (std::string reason = CheckRunnerOptions(o); !reason.empty()) return fail(2, reason);

    std::vector<ScriptAction> script;
    std::string error;
    if (!o.scriptFile.empty() && !ScriptReader::ReadFile(o.scriptFile, &script, &error)) return fail(2, error);
    if (o.botSeed && !ScriptReader::Parse(SoakBot::Script(*o.botSeed, o.RunSeconds()), &script, &error))
        return fail(1, "soak bot: " + error);

    // Declared before the World and the trace, so the folder is removed after both are gone and
    // still exists when the teardown saves the prefs.
    TempDir tempDir;
    fs::path dataDir;
    if (!o.dataDir.empty()) {
        std::error_code ec;
        fs::create_directories(o.dataDir, ec);
        if (ec || !fs::is_directory(o.dataDir)) return fail(2, "cannot use --data-dir " + o.dataDir);
        dataDir = o.dataDir;
    } else if (o.headless) {
        if (!tempDir.Create(&error)) return fail(1, error);
        dataDir = tempDir.path();
    }

    engine::Application::SetPlatform(o.platform == RunnerOptions::Platform::Phone
                                         ? engine::Application::Platform::Phone
                                         : engine::Application::Platform::Desktop);
    // Without --data-dir a run that is not headless leaves dataDir empty and keeps the
    // application's own data path.
    if (!dataDir.empty()) engine::Application::SetDataPath(dataDir);
    engine::Application::ClearQuitRequest();
    engine::Prefs::Load(engine::Application::dataPath() / "prefs.json");
    engine::Random::InitState(o.seed);

    const double dt = o.dt;
    // The frame count rounds up: 10 s at 1/120 is 1200 frames. The 1e-9 stops a quotient a hair
    // above 1200 from becoming 1201, and -1 marks a run without a limit.
    const double runSeconds = o.RunSeconds();
    // <= 0: until stopped.
    const long long frames = runSeconds > 0 ? std::llround(std::ceil(runSeconds / dt - 1e-9)) : -1;

    // Outlives the World: components may still call services as they go.
    std::optional<RunnerServices> services;
    std::optional<engine::World> world;
    TraceWriter trace;
    if (!o.traceFile.empty()) {
        // Trace times are frames times dt, so game time scaling does not bend them: frame 240 at
        // 1/120 is stamped 2.0. Until the World exists they are 0.
        auto clock = [&world, dt]() {
            long long f = world ? world->time().frameCount : 0;
            return TraceWriter::Clock{static_cast<double>(f) * dt, f};
        };
        if (!trace.Open(o.traceFile, clock, &error)) return fail(2, error);
        trace.Attach();
    }
    // Every exit path from here: registrations of this run's managers must not
    // outlive the World (it tears down without OnDestroy).
    struct Teardown {
        std::optional<engine::World>& world;
        TraceWriter& trace;
        ~Teardown() {
            // Prefs are saved and the trace closed while the World still exists; its operations
            // are cleared only once it has gone.
            engine::Prefs::Save();
            trace.Close();
            world.reset();
            engine::Operations::Clear();
        }
    } teardown{world, trace};

    Json runFields{{"seed", o.seed},
                   {"dt", dt},
                   {"seconds", runSeconds},
                   {"platform", o.platform == RunnerOptions::Platform::Phone ? "phone" : "desktop"},
                   {"script", o.scriptFile}};
    if (o.botSeed) runFields["bot"] = *o.botSeed;
    trace.Write("run", std::move(runFields));

    // A headless run goes faster than the wall clock: the times the game
    // stamps (the run record's) and the server's own clock both read the run's
    // clock, the wall clock at the start plus the frames run, so that a run of
    // 30 game seconds looks 30 seconds long to the server's checks.
    std::function<std::chrono::system_clock::time_point()> runClock;
    if (o.headless) {
        // Taken once, so game dates depend only on the frame count: frame 3600 at 1/120 reads 30 s
        // after the start, however quickly it was reached.
        const auto startedAt = std::chrono::system_clock::now();
        runClock = [&world, dt, startedAt]() {
            const long long f = world ? world->time().frameCount : 0;
            return startedAt + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                   std::chrono::duration<double>(static_cast<double>(f) * dt));
        };
        game::IsoTime::SetClock(runClock);
    }
    // The clock refers to the local World. This object is declared after the teardown object, so
    // it is destroyed first and the clock is gone before the World is reset.
    struct ClockReset {
        ~ClockReset() { game::IsoTime::SetClock(nullptr); }
    } clockReset;
    // Filled only now because it needs the data path and clock, yet declared above the World so
    // that it is destroyed later. The clock is empty unless the run is headless.
    services.emplace(engine::Application::dataPath(), o.platform == RunnerOptions::Platform::Phone, runClock,
                     o.servicesUrl);
    if (o.processStats) engine::Operations::RegisterSection("process", ProcessStats);
    // A script ends its run early with "Runner.End" (after a "wait" has moved
    // its lines on, the run's end is not known in advance).
    engine::Operations::Register("Runner.End", [](const Json& args, std::string* error) {
        // The flag is read at the top of the loop, so the frame whose script actions ended the run
        // is still stepped and counted.
        if (!engine::ArgCount(args, 0, error)) return false;
        RequestStop();
        return true;
    });
    struct EndOperation {
        ~EndOperation() { engine::Operations::Unregister("Runner.End"); }
    } endOperation;

    // Signals keep their previous effect until here, so an interrupt during the setup above does
    // not wait for the loop.
    StopSignals signals;
    try {
        game::RegisterScenes();
        world.emplace();
        world->LoadSceneNow(kGameScene);
    } catch (const std::exception& e) {
        trace.Write("end", Json{{"exit", 1}, {"reason", e.what()}});
        return fail(1, std::string("cannot build the game scene: ") + e.what());
    }
    auto writeSnapshot = [&]() {
        if (trace.isOpen()) trace.Write("snapshot", Snapshot(*world));
    };

    ScriptPlayer player(std::move(script), [&trace](const ScriptAction& a) {
        trace.Write("script", Json{{"line", a.line}, {"action", a.source}});
    });
    // Snapshots are due at whole multiples of --snapshot-every (at least one
    // frame): the count of the last one written, not a running sum.
    long long snapshotsWritten = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    for (long long k = 1; frames < 0 || k <= frames; ++k) {
        if (gStop || engine::Application::quitRequested()) break;
        // Multiplied afresh each frame, so rounding errors do not pile up over a long run.
        const double frameStart = static_cast<double>(k - 1) * dt;
        if (const std::string line = player.RunDue(frameStart); !line.empty()) {
            trace.Write("end", Json{{"exit", 3}, {"reason", line}});
            // The dump is still written to show the state at the failure. Its own failure is
            // ignored, since code 3 is already the result.
            if (!o.dumpFile.empty()) WriteFile(o.dumpFile, Dump(Snapshot(*world)) + "\n", &error);
            // Frame k has not been stepped yet, so it is not counted.
            result.frames = k - 1;
            return fail(3, line);
        }
        if (o.realTime) {
            // Due times are absolute: with dt 1/120 frame 121 is due 1 s after the start. After a
            // slow frame the next ones run without sleeping until the schedule is met again.
            std::this_thread::sleep_until(wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                          std::chrono::duration<double>(frameStart)));
        }
        try {
            world->Step(dt);
        } catch (const std::exception& e) {
            std::string line = "frame " + std::to_string(k) + ": " + e.what();
            trace.Write("end", Json{{"exit", 1}, {"reason", line}});
            return fail(1, line);
        }
        result.frames = k;
        if (o.snapshotEvery > 0) {
            // The 1e-9 lets a frame whose time rounds just under a multiple still count as
            // reaching it.
            const double runTime = static_cast<double>(k) * dt + 1e-9;
            const auto due = static_cast<long long>(std::floor(runTime / o.snapshotEvery));
            // With a snapshot every 0.5 s and dt 1/120, frame 60 makes due 1 and writes; frames 61
            // to 119 also give 1 and write nothing; frame 120 gives 2.
            if (due > snapshotsWritten) {
                writeSnapshot();
                snapshotsWritten = due;
            }
        }
    }

    // A stop by signal or Runner.End is a normal end with code 0; only a quit by the game brings
    // its own code.
    int exitCode = engine::Application::quitRequested() ? engine::Application::exitCode() : 0;
    if (!o.dumpFile.empty() && !WriteFile(o.dumpFile, Dump(Snapshot(*world)) + "\n", &error)) {
        trace.Write("end", Json{{"exit", 1}, {"reason", error}});
        return fail(1, error);
    }
    trace.Write("end", Json{{"exit", exitCode}, {"frames", result.frames}});
    // Closing here, ahead of the teardown, lets a trace that could not be written turn the run
    // into a failure.
    if (!trace.Close()) return fail(1, "cannot write trace " + o.traceFile);
    result.exitCode = exitCode;
    return result;
}

}  // namespace runner
