// Cost of the interface in one frame, headless: the UI system's end-of-frame
// pass (layouts, pointer state) over the game scene's canvas plus what the
// run writes into the HUD each frame (ammunition, boss bar), with the HUD of a
// run and with the main menu up. Budget: 0.5% of a 120 Hz frame (42 us), and no
// heap allocation in a steady-state frame ("allocs_per_frame").
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/World.h"
#include "engine/ui/UISystem.h"
#include "game/run/GameManager.h"
#include "game/scenes/Scenes.h"
#include "game/ui/UIManager.h"

#include "AllocCounter.h"

namespace {

using namespace engine;

void UiFrame(benchmark::State& state, game::GameState shown) {
    constexpr double kDt = 1.0 / 120.0;
    Log::SetStderr(false);
    game::RegisterScenes();
    {
        World world;
        world.LoadSceneNow(1);
        for (int i = 0; i < 12; ++i) world.Step(kDt);
        game::GameManager::Instance()->SetGameState(game::GameState::MainMenu);
        if (shown == game::GameState::Playing) game::GameManager::Instance()->SetGameState(shown);
        game::UIManager* shell = game::UIManager::Instance();
        if (shown == game::GameState::Playing) shell->OpenBossHealthBar("Bat");
        for (int i = 0; i < 120 * 3; ++i) world.Step(kDt);
        UISystem& ui = world.GetSystem<UISystem>();

        long long allocs = 0;
        int bullets = 100, health = 1000;
        for (auto _ : state) {
            long long before = gAllocs.load(std::memory_order_relaxed);
            if (shown == game::GameState::Playing) {
                // A shot every 12 frames and a boss hit every 6, as in a fight.
                static int frame = 0;
                if (++frame % 12 == 0) shell->updateBullets(--bullets < 0 ? bullets = 100 : bullets, 100);
                if (frame % 6 == 0) shell->BossHeathBarUpdate(static_cast<float>(--health % 1000), 1000.f);
            }
            ui.EndFrame();
            allocs += gAllocs.load(std::memory_order_relaxed) - before;
        }
        state.counters["allocs_per_frame"] =
            benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    }
    Operations::Clear();
    Log::SetStderr(true);
}

void BM_UiHudFrame(benchmark::State& state) { UiFrame(state, game::GameState::Playing); }
void BM_UiMainMenuFrame(benchmark::State& state) { UiFrame(state, game::GameState::MainMenu); }
BENCHMARK(BM_UiHudFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiMainMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
