// Loading and saving the preference store at 1,000 to 100,000 entries: the
// time per entry stays flat when both are linear in the file's size.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace {

namespace fs = std::filesystem;

fs::path StoreWith(int entries) {
    // The process id keeps benchmarks running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("bench_prefs_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / ("prefs_" + std::to_string(entries) + ".json");
    // Load is the only call here that receives the path, so it has to come before the Save below.
    // DeleteAll then clears what the store already holds, leaving exactly `entries` keys.
    engine::Prefs::Load(file);
    engine::Prefs::DeleteAll();
    for (int i = 0; i < entries; ++i) engine::Prefs::SetInt("HUD_" + std::to_string(i), i);
    engine::Prefs::Save();
    return file;
}

void BM_PrefsLoad(benchmark::State& state) {
    engine::Log::SetStderr(false);
    const fs::path file = StoreWith(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(engine::Prefs::Load(file));
    // Counting entries rather than loads makes the reported rate comparable between sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    fs::remove_all(file.parent_path());
}
// Runs at 1,000, 10,000 and 100,000 entries.
BENCHMARK(BM_PrefsLoad)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

void BM_PrefsSave(benchmark::State& state) {
    engine::Log::SetStderr(false);
    const fs::path file = StoreWith(static_cast<int>(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        // StoreWith left HUD_0 at 0 and round starts at 1, so the value differs from the stored
        // one on every pass.
        engine::Prefs::SetInt("HUD_0", ++round);  // something to write
        benchmark::DoNotOptimize(engine::Prefs::Save());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    fs::remove_all(file.parent_path());
}
BENCHMARK(BM_PrefsSave)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
