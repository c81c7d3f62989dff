// Cost of one frame of the engine core with a game-sized load: 1,000 active
// objects with one updating component each, 200 routines re-waiting on
// Seconds and 200 on NextFrame. Budget: 1% of a 120 Hz frame (83 us), and no
// heap allocation in a steady-state frame ("allocs_per_frame").
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "game/scenes/Scenes.h"

#include "AllocCounter.h"

namespace {

using namespace engine;

class Spinner : public Component {
public:
    void Update() override {
        angle += 90.f * Time::deltaTime();
        if (angle > 360.f) angle -= 360.f;
        transform().SetLocalPosition(Vec3(angle * 0.01f, 0.f, 0.f));
    }
    float angle = 0.f;
};

class RoutineHost : public Component {};

Routine WaitSecondsForever(float period, int* ticks) {
    for (;;) {
        co_await Seconds(period);
        ++*ticks;
    }
}

Routine WaitFramesForever(int* ticks) {
    for (;;) {
        co_await NextFrame();
        ++*ticks;
    }
}

void BM_FrameStep(benchmark::State& state) {
    constexpr double kDt = 1.0 / 120.0;
    int ticks = 0;  // outlives the world's routines
    World world;
    std::vector<RoutineHost*> hosts;
    world.BuildScene("bench", [&](World& w) {
        for (int i = 0; i < 1000; ++i) w.CreateGameObject("Spinner")->AddComponent<Spinner>();
        for (int i = 0; i < 40; ++i) hosts.push_back(w.CreateGameObject("Host")->AddComponent<RoutineHost>());
    });
    for (int i = 0; i < 200; ++i) {
        StartRoutine(*hosts[i % hosts.size()], WaitSecondsForever(0.05f + 0.001f * static_cast<float>(i), &ticks));
        StartRoutine(*hosts[i % hosts.size()], WaitFramesForever(&ticks));
    }
    // Past the first frames' Start pass and list growth.
    for (int i = 0; i < 240; ++i) world.Step(kDt);

    long long allocs = 0;
    for (auto _ : state) {
        long long before = gAllocs.load(std::memory_order_relaxed);
        world.Step(kDt);
        allocs += gAllocs.load(std::memory_order_relaxed) - before;
    }
    benchmark::DoNotOptimize(ticks);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    state.counters["live_routines"] = static_cast<double>(world.liveRoutineCount());
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);

// The run core alone: the game scene in Playing with no level built, so the
// frame is the player's motion, the cameras, the bend and the managers.
void BM_RunCoreFrame(benchmark::State& state) {
    constexpr double kDt = 1.0 / 120.0;
    Log::SetStderr(false);
    game::RegisterScenes();
    {
        World world;
        world.LoadSceneNow(1);
        std::string error;
        Operations::Call("GameManager.SetGameState", nlohmann::ordered_json::array({"Playing"}), &error);
        // Past the start-up, the camera ease and the first bend turns.
        for (int i = 0; i < 120 * 20; ++i) world.Step(kDt);

        long long allocs = 0;
        for (auto _ : state) {
            long long before = gAllocs.load(std::memory_order_relaxed);
            world.Step(kDt);
            allocs += gAllocs.load(std::memory_order_relaxed) - before;
        }
        state.counters["allocs_per_frame"] =
            benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    }
    Operations::Clear();
    Log::SetStderr(true);
}
BENCHMARK(BM_RunCoreFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
