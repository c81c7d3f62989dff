// Cost of one frame of the engine core with a game-sized load: 1,000 active
// objects with one updating component each, 200 routines re-waiting on
// Seconds and 200 on NextFrame; again with 10,000 objects, which should cost
// at most ten times as much (the frame scales with what it updates). Budget: 1% of a 120 Hz frame (83 us), and no
// heap allocation in a steady-state frame ("allocs_per_frame").
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/effects/AudioManager.h"
#include "game/pickups/CoinInstancedRenderer.h"
#include "game/pickups/CollectableRotate.h"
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
        for (int64_t i = 0; i < state.range(0); ++i) w.CreateGameObject("Spinner")->AddComponent<Spinner>();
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
BENCHMARK(BM_FrameStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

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

// The road coins alone, collecting: a runner moved by hand at 60 units/s,
// the magnet held on so that every coin is pulled in, sounded, counted and
// laid again, and the ring drawn with one instanced draw each frame.
// "coins_per_frame" shows that collection happens; "allocs_per_frame" must be 0.
void BM_RoadCoinsFrame(benchmark::State& state) {
    constexpr double kDt = 1.0 / 120.0;
    constexpr float kRunnerSpeed = 60.f;
    Log::SetStderr(false);
    {
        World world;
        GameObject* runner = nullptr;
        game::CoinInstancedRenderer* coins = nullptr;
        world.BuildScene("coins", [&](World& w) {
            GameObject* hubObject = w.CreateGameObject("AudioManager");
            auto* hub = hubObject->AddComponent<game::AudioManager>();
            hub->coinSource = hubObject->AddComponent<AudioSource>();
            hub->coinFx = MakeAudioClip("coinFx", 0.25f);
            runner = w.CreateGameObject("Player");
            coins = w.CreateGameObject("RoadCoins")->AddComponent<game::CoinInstancedRenderer>();
            coins->player = &runner->transform();
            coins->coinMesh = Mesh::Find("Cube");
            coins->coinMaterial = coins->coinMaterial2 = coins->coinMaterial3 = coins->coinMaterial4 = Material::Make();
        });
        auto step = [&] {
            game::CollectableRotate::MagnetEnable = true;
            runner->transform().Translate(Vec3(0.f, 0.f, kRunnerSpeed * static_cast<float>(kDt)));
            world.Step(kDt);
        };
        for (int i = 0; i < 120 * 5; ++i) step();

        long long allocs = 0;
        // Every collected coin plays the coin sound once.
        const long long coinsBefore = world.GetSystem<AudioSystem>().totalPlays();
        for (auto _ : state) {
            long long before = gAllocs.load(std::memory_order_relaxed);
            step();
            allocs += gAllocs.load(std::memory_order_relaxed) - before;
        }
        state.counters["allocs_per_frame"] =
            benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
        state.counters["coins_per_frame"] = benchmark::Counter(
            static_cast<double>(world.GetSystem<AudioSystem>().totalPlays() - coinsBefore),
            benchmark::Counter::kAvgIterations);
        game::CollectableRotate::MagnetEnable = false;
    }
    Operations::Clear();
    Log::SetStderr(true);
}
BENCHMARK(BM_RoadCoinsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
