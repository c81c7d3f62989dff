// Frame time of a real run drawn in the desktop window, against the same
// frames headless: the level is built, the run is Playing, and the frames
// from 10 s to 60 s of run time are timed (6000 frames at 1/120 s). Run under
// a virtual display with the software GL:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" ./bench_render
// The window's cases: args batching (0/1) and the sun's shadows (0/1).
// Counters (milliseconds): median_ms and p99_ms per frame; for the window
// also draw_ms (drawing and swap only), draw_calls_median / draw_calls_max
// per frame and allocs_per_draw (heap allocations inside Present: 0 in a
// steady state).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/scenes/Scenes.h"
#ifdef RUNNER_HAS_DESKTOP
#include "engine/platform/sdl/DesktopPlatform.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#endif

#include "AllocCounter.h"

namespace {

constexpr double kDt = 1.0 / 120.0;
// Timed from 10 s to 60 s of the run; BENCH_RENDER_SECONDS (1 to 50) times a
// shorter span from 10 s, for a quick look on a slow or busy machine.
constexpr int kWarmFrames = 10 * 120;
int TimedFrames() {
    const char* env = std::getenv("BENCH_RENDER_SECONDS");
    const int seconds = env ? std::atoi(env) : 50;
    return std::clamp(seconds, 1, 50) * 120;
}
const int kTimedFrames = TimedFrames();

struct GameRun {
    GameRun() {
        dir = std::filesystem::temp_directory_path() / "bench-render-data";
        std::filesystem::create_directories(dir);
        engine::Application::SetDataPath(dir);
        engine::Random::InitState(1);
        game::RegisterScenes();
        world.emplace();
        world->LoadSceneNow(1);
        std::string error;
        world->Step(kDt);
        engine::Operations::Call("LevelControls.SetCurrentRank", nlohmann::ordered_json::array({"E"}), &error);
        world->Step(kDt);
        engine::Operations::Call("GameManager.SetGameState", nlohmann::ordered_json::array({"Playing"}), &error);
    }
    ~GameRun() {
        world.reset();
        engine::Operations::Clear();
    }
    std::filesystem::path dir;
    std::optional<engine::World> world;
};

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(benchmark::State& state, std::vector<double>& ms, const char* prefix = "") {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    std::string p(prefix);
    state.counters[p + "median_ms"] = ms[ms.size() / 2];
    state.counters[p + "p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_HeadlessFrame(benchmark::State& state) {
    GameRun run;
    for (int i = 0; i < kWarmFrames; ++i) run.world->Step(kDt);
    std::vector<double> ms;
    ms.reserve(kTimedFrames);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        run.world->Step(kDt);
        ms.push_back(Ms(std::chrono::steady_clock::now() - t0));
    }
    Report(state, ms);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);

#ifdef RUNNER_HAS_DESKTOP
void BM_DesktopFrame(benchmark::State& state) {
    engine::DesktopPlatform platform;
    engine::DesktopConfig config;
    config.targetFrameRate = 100000;  // vsync off: measure the work, not the display
    config.audio = false;
    std::string error;
    if (!platform.Open(config, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        GameRun run;
        platform.scene().SetBatching(state.range(0) != 0);
        // Nothing else switches the sun's shadows during the run.
        if (engine::Light* sun = engine::RenderSettings::sun())
            sun->shadows = state.range(1) != 0 ? engine::LightShadows::Hard : engine::LightShadows::None;
        // Only the last second of the warm-up is drawn: enough to reach the steady buffers.
        for (int i = 0; i < kWarmFrames; ++i) {
            platform.PumpEvents(*run.world);
            run.world->Step(kDt);
            if (i >= kWarmFrames - 120) platform.Present(*run.world);
        }
        std::vector<double> ms, draw, calls;
        ms.reserve(kTimedFrames);
        draw.reserve(kTimedFrames);
        calls.reserve(kTimedFrames);
        long long allocs = 0, frames = 0;
        for (auto _ : state) {
            auto t0 = std::chrono::steady_clock::now();
            platform.PumpEvents(*run.world);
            run.world->Step(kDt);
            auto t1 = std::chrono::steady_clock::now();
            long long before = gAllocs.load(std::memory_order_relaxed);
            platform.Present(*run.world);
            allocs += gAllocs.load(std::memory_order_relaxed) - before;
            ++frames;
            auto t2 = std::chrono::steady_clock::now();
            ms.push_back(Ms(t2 - t0));
            draw.push_back(Ms(t2 - t1));
            calls.push_back(platform.scene().lastDrawCalls());
        }
        Report(state, ms);
        Report(state, draw, "draw_");
        state.counters["allocs_per_draw"] = frames ? static_cast<double>(allocs) / frames : 0.0;
        std::sort(calls.begin(), calls.end());
        if (!calls.empty()) {
            state.counters["draw_calls_median"] = calls[calls.size() / 2];
            state.counters["draw_calls_max"] = calls.back();
        }
    }
    platform.Close();
}
BENCHMARK(BM_DesktopFrame)
    ->ArgNames({"batching", "shadows"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kTimedFrames);
#endif

}  // namespace

BENCHMARK_MAIN();
