// Frame time of a real run drawn in the desktop window, against the same
// frames headless: the level is built, the run is Playing, and the frames
// from 10 s to 60 s of run time are timed (6000 frames at 1/120 s). Run under
// a virtual display with the software GL:
//   LIBGL_ALWAYS_SOFTWARE=1 scripts/under-xvfb build/release/bench_render
// The window's cases: args batching (0/1) and the sun's shadows (0/1).
// Counters (milliseconds): median_ms, p99_ms and max_ms per frame; for the window
// also cpu_ms_per_frame (processor time of every thread of the process,
// the rasteriser's included, per frame: the work, whatever else runs on the
// machine), draw_ms (drawing and swap only), draw_calls_median / draw_calls_max
// per frame, triangles_median (of the lit view) and allocs_per_draw (heap
// allocations inside Present: the text cache learning a text or glyph it has
// not seen, and the driver's shader compiler building code for a state it has
// not drawn with yet; about 1 per frame over the whole span, 0.25 over its
// first 3 s; BENCH_ALLOC_SITES=1 prints where they come from).
// BM_DesktopPasses (args: shadows) profiles the frame by pass: every pass
// waits for the driver to finish it, and the median milliseconds of each
// (targets, clear, prepare, shadow, contact, opaque, sky, transparent,
// resolve, overlay, ui, swap)
// are counters; the waits make its frames slower than BM_DesktopFrame's.
// BENCH_RENDER_SIZE=WxH (e.g. 640x360) opens a window of that size instead
// of 1280x720: a frame that costs about a quarter at a quarter of the pixels
// is bound by its fragments, one that costs the same by its vertices and draws.
// BENCH_RENDER_SAMPLES=N sets the view's multisampling (default 4, 0 none).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefs.h"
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
        // A device that has picked its language and closed the boss and
        // shield tutorials: no picker over the view, no tutorial stopping time.
        engine::Prefs::DeleteAll();
        engine::Prefs::SetString("SelectedLanguage", "en");
        engine::Prefs::SetInt("isbosstutorial", 0);
        engine::Prefs::SetInt("ismissiletutorial", 0);
        engine::Random::InitState(1);
        game::RegisterScenes();
        world.emplace();
        world->LoadSceneNow(1);
        std::string error;
        world->Step(kDt);
        // The login panel slides away as after a sign-in: the run is seen, not a full-screen panel over it.
        engine::Operations::Call("UIManager.TurnOffLogin", nlohmann::ordered_json::array(), &error);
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

// Processor time of the whole process (every thread, the rasteriser's
// included), in milliseconds: what a frame costs whoever else shares the
// machine, where the wall-clock frame time also holds the waits for cores
// that other work holds.
double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

void Report(benchmark::State& state, std::vector<double>& ms, const char* prefix = "") {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    std::string p(prefix);
    state.counters[p + "median_ms"] = ms[ms.size() / 2];
    state.counters[p + "p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters[p + "max_ms"] = ms.back();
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
bool OpenWindow(engine::DesktopPlatform& platform, benchmark::State& state) {
    engine::DesktopConfig config;
    config.targetFrameRate = 100000;  // vsync off: measure the work, not the display
    config.audio = false;
    if (const char* size = std::getenv("BENCH_RENDER_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
            config.width = w;
            config.height = h;
        }
    }
    // BENCH_RENDER_SAMPLES=N: the view's multisampling (default 4; 0 none).
    if (const char* samples = std::getenv("BENCH_RENDER_SAMPLES")) config.samples = std::atoi(samples);
    std::string error;
    if (platform.Open(config, &error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

// The run up to 10 s, with the sun's shadows as asked; only its last second is
// drawn: enough to reach the steady buffers.
void WarmUp(engine::DesktopPlatform& platform, GameRun& run, bool shadows) {
    // Nothing else switches the sun's shadows during the run.
    if (engine::Light* sun = engine::RenderSettings::sun())
        sun->shadows = shadows ? engine::LightShadows::Hard : engine::LightShadows::None;
    for (int i = 0; i < kWarmFrames; ++i) {
        platform.PumpEvents(*run.world);
        run.world->Step(kDt);
        if (i >= kWarmFrames - 120) platform.Present(*run.world);
    }
}

void BM_DesktopFrame(benchmark::State& state) {
    engine::DesktopPlatform platform;
    if (!OpenWindow(platform, state)) return;
    {
        GameRun run;
        platform.scene().SetBatching(state.range(0) != 0);
        WarmUp(platform, run, state.range(1) != 0);
        std::vector<double> ms, draw, calls, triangles;
        ms.reserve(kTimedFrames);
        draw.reserve(kTimedFrames);
        calls.reserve(kTimedFrames);
        long long allocs = 0, frames = 0;
        // BENCH_ALLOC_SITES=1: where Present's allocations come from (stderr, at the end).
        const bool recordSites = std::getenv("BENCH_ALLOC_SITES") != nullptr;
        const double cpuBefore = ProcessCpuMs();
        for (auto _ : state) {
            auto t0 = std::chrono::steady_clock::now();
            platform.PumpEvents(*run.world);
            run.world->Step(kDt);
            auto t1 = std::chrono::steady_clock::now();
            long long before = gAllocs.load(std::memory_order_relaxed);
            gRecordSites.store(recordSites, std::memory_order_relaxed);
            platform.Present(*run.world);
            gRecordSites.store(false, std::memory_order_relaxed);
            allocs += gAllocs.load(std::memory_order_relaxed) - before;
            ++frames;
            auto t2 = std::chrono::steady_clock::now();
            ms.push_back(Ms(t2 - t0));
            draw.push_back(Ms(t2 - t1));
            calls.push_back(platform.scene().lastDrawCalls());
            triangles.push_back(static_cast<double>(platform.scene().lastTriangles()));
        }
        if (recordSites) PrintAllocSites();
        if (frames) state.counters["cpu_ms_per_frame"] = (ProcessCpuMs() - cpuBefore) / static_cast<double>(frames);
        Report(state, ms);
        Report(state, draw, "draw_");
        state.counters["allocs_per_draw"] = frames ? static_cast<double>(allocs) / frames : 0.0;
        std::sort(calls.begin(), calls.end());
        if (!calls.empty()) {
            state.counters["draw_calls_median"] = calls[calls.size() / 2];
            std::sort(triangles.begin(), triangles.end());
            state.counters["triangles_median"] = triangles[triangles.size() / 2];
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

void BM_DesktopPasses(benchmark::State& state) {
    engine::DesktopPlatform platform;
    if (!OpenWindow(platform, state)) return;
    {
        GameRun run;
        WarmUp(platform, run, state.range(0) != 0);
        platform.SetPassTiming(true);
        using Times = engine::SceneRenderer::PassTimes;
        struct Pass {
            const char* name;
            double Times::*field;                      // a pass of the scene's, or
            double (engine::DesktopPlatform::*own)() const;  // one of the front end's
            std::vector<double> ms;
        };
        using P = engine::DesktopPlatform;
        Pass passes[] = {{"targets", &Times::targets, nullptr, {}},  {"clear", &Times::clear, nullptr, {}},
                         {"prepare", &Times::prepare, nullptr, {}},  {"shadow", &Times::shadow, nullptr, {}},
                         {"contact", &Times::contact, nullptr, {}},  {"opaque", &Times::opaque, nullptr, {}},
                         {"sky", &Times::sky, nullptr, {}},          {"transparent", &Times::transparent, nullptr, {}},
                         {"resolve", nullptr, &P::lastResolveMs, {}}, {"overlay", &Times::overlay, nullptr, {}},
                         {"ui", nullptr, &P::lastUiMs, {}},          {"swap", nullptr, &P::lastSwapMs, {}}};
        for (Pass& p : passes) p.ms.reserve(kTimedFrames);
        std::vector<double> ms;
        ms.reserve(kTimedFrames);
        for (auto _ : state) {
            platform.PumpEvents(*run.world);
            run.world->Step(kDt);
            auto t0 = std::chrono::steady_clock::now();
            platform.Present(*run.world);
            ms.push_back(Ms(std::chrono::steady_clock::now() - t0));
            const Times& t = platform.scene().lastPassTimes();
            for (Pass& p : passes) p.ms.push_back(p.field ? t.*p.field : (platform.*p.own)());
        }
        Report(state, ms, "draw_");
        for (Pass& p : passes) {
            std::sort(p.ms.begin(), p.ms.end());
            if (!p.ms.empty()) state.counters[std::string(p.name) + "_ms"] = p.ms[p.ms.size() / 2];
        }
        state.counters["draw_calls"] = platform.scene().lastDrawCalls();
    }
    platform.Close();
}
BENCHMARK(BM_DesktopPasses)->ArgNames({"shadows"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(kTimedFrames);
#endif

}  // namespace

BENCHMARK_MAIN();
