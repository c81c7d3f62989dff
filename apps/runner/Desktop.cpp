/*
 * Runs the game in a window, or hands it to the headless runner paced to the wall clock when there
 * is no window. RunDesktop sets the engine's process-wide state first (data path, platform, quit
 * flag, prefs, random seed), then opens the platform, installs the services and builds the World.
 * Each frame pumps events, applies due script actions, steps the World and presents it. A
 * screenshot run shares this loop but counts fixed steps instead of reading the clock. Exits after
 * the World is set up pass through one teardown object.
 */
#include "apps/runner/Desktop.h"

#include <cstdio>

#include "apps/runner/HeadlessRunner.h"

#ifdef RUNNER_HAS_DESKTOP
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "apps/runner/RunnerServices.h"
#include "apps/runner/ScriptPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/DesktopPlatform.h"
#include "game/scenes/Scenes.h"
#endif

namespace runner {

int RunWithoutWindow(const RunnerOptions& options) {
    std::fprintf(stderr, "runner: desktop window not available in this build; running headless (Ctrl-C to stop)\n");
    // Only the pacing is changed in the copy. With headless left false, Run applies neither the 10
    // s default nor the temporary data folder.
    RunnerOptions o = options;
    o.realTime = true;
    HeadlessRunner::Result r = HeadlessRunner(o).Run();
    if (r.exitCode != 0 && !r.error.empty()) std::fprintf(stderr, "runner: %s\n", r.error.c_str());
    return r.exitCode;
}

#ifdef RUNNER_HAS_DESKTOP
namespace {

constexpr int kGameScene = 1;
constexpr double kMaxFrameSeconds = 0.333;

int Fail(int code, const std::string& reason) {
    std::fprintf(stderr, "runner: %s\n", reason.c_str());
    return code;
}

}  // namespace

int RunDesktop(const RunnerOptions& o) {
    namespace fs = std::filesystem;
    std::vector<ScriptAction> script;
    std::string error;
    // The script is read before anything is opened, so a bad one ends the run with code 2 and no
    // window appears.
    if (!o.scriptFile.empty() && !ScriptReader::ReadFile(o.scriptFile, &script, &error)) return Fail(2, error);
    if (!o.traceFile.empty() || !o.dumpFile.empty() || o.snapshotEvery > 0)
        engine::Log::Warning("--trace, --dump and --snapshot-every are for --headless runs; ignored in the window");
    if (!o.dataDir.empty()) {
        std::error_code ec;
        fs::create_directories(o.dataDir, ec);
        if (ec || !fs::is_directory(o.dataDir)) return Fail(2, "cannot use --data-dir " + o.dataDir);
        engine::Application::SetDataPath(o.dataDir);
    }
    engine::Application::SetPlatform(o.platform == RunnerOptions::Platform::Phone ? engine::Application::Platform::Phone
                                                                                 : engine::Application::Platform::Desktop);
    // The quit request is process-wide; one left from an earlier run would end the loop at its
    // first frame.
    engine::Application::ClearQuitRequest();
    engine::Prefs::Load(engine::Application::dataPath() / "prefs.json");
    engine::Random::InitState(o.seed);

    const bool screenshot = !o.screenshotFile.empty();
    engine::DesktopPlatform platform;
    engine::DesktopConfig config;
    config.targetFrameRate = engine::Application::targetFrameRate();
    // RUNNER_VSYNC=1: wait for the display as well as pacing to the target.
    const char* vsync = std::getenv("RUNNER_VSYNC");
    config.vsync = vsync && std::string_view(vsync) == "1";
    // A screenshot run is a batch job: no sound device is opened for it.
    config.audio = !screenshot;
    if (!platform.Open(config, &error)) return Fail(1, error);

    // Outlives the World: components may still call services as they go.
    RunnerServices services(engine::Application::dataPath(), o.platform == RunnerOptions::Platform::Phone, nullptr,
                            o.servicesUrl);
    std::optional<engine::World> world;
    // Declared after the World, platform and services, so it is destroyed before them on each
    // return below. Prefs are saved first, and the World goes while the platform is still open.
    struct Teardown {
        std::optional<engine::World>& world;
        engine::DesktopPlatform& platform;
        ~Teardown() {
            engine::Prefs::Save();
            world.reset();
            engine::Operations::Clear();
            platform.Close();
        }
    } teardown{world, platform};
    try {
        game::RegisterScenes();
        world.emplace();
        world->LoadSceneNow(kGameScene);
    } catch (const std::exception& e) {
        return Fail(1, std::string("cannot build the game scene: ") + e.what());
    }
    platform.InstallCaptureHandler();

    // A screenshot run takes ceil(seconds / dt) frames, at least one: 1 s at 1/120 is 120 frames.
    // The 1e-9 keeps a rounding error just above 120 from adding a 121st.
    const double fixedDt = o.dt;
    const double runSeconds = o.SteppedSeconds();
    const long long screenshotFrames =
        screenshot ? std::max(1LL, std::llround(std::ceil(runSeconds / fixedDt - 1e-9))) : 0;

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    int swapFps = config.targetFrameRate;
    double runTime = 0.0;
    ScriptPlayer player(std::move(script));
    for (long long k = 1;; ++k) {
        if (engine::Application::quitRequested()) break;
        if (screenshot && k > screenshotFrames) break;
        // The sum of the steps is compared, not the wall clock, so time cut off by the frame cap
        // does not count towards --seconds.
        if (!screenshot && runSeconds > 0 && runTime >= runSeconds) break;
        if (!platform.PumpEvents(*world)) break;
        if (std::string reason = player.RunDue(runTime); !reason.empty()) return Fail(3, reason);
        double dt = fixedDt;
        if (!screenshot) {
            auto now = Clock::now();
            // After a 2 s stall the game advances 0.333 s, not 2 s, which keeps one step from
            // covering a huge jump.
            dt = std::min(kMaxFrameSeconds, std::chrono::duration<double>(now - last).count());
            last = now;
            // Two equal clock readings would give an empty step; the World gets a small positive
            // one instead.
            if (dt <= 0.0) dt = 1e-4;
        }
        try {
            world->Step(dt);
        } catch (const std::exception& e) {
            return Fail(1, "frame " + std::to_string(k) + ": " + e.what());
        }
        runTime += dt;
        // Asked for before Present, so that the last frame is the one captured.
        if (screenshot && k == screenshotFrames) platform.CaptureNextFrame(o.screenshotFile);
        platform.Present(*world);
        if (screenshot) continue;

        const int fps = engine::Application::targetFrameRate();
        if (fps != swapFps) {
            // With no target rate there is no sleep below, so the swap has to wait for the
            // display; otherwise the sleep paces the frames unless vsync was asked for.
            platform.SetSwapInterval(config.vsync || fps <= 0 ? 1 : 0);
            swapFps = fps;
        }
        if (fps > 0) {
            // Measured from this frame's start, so stepping and drawing use up part of the wait:
            // at 60 fps a frame that took 10 ms sleeps about 6.7 ms more, and a late one not at
            // all.
            auto due = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(due);
        }
    }
    if (screenshot && (platform.captureFailed() || !fs::is_regular_file(o.screenshotFile)))
        return Fail(1, "cannot write the screenshot " + o.screenshotFile);
    return engine::Application::quitRequested() ? engine::Application::exitCode() : 0;
}
#endif

}  // namespace runner
