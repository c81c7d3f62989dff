// Cost of the profile's main-thread work when a reply or document arrives: the
// reply parser with the reading rules of a typical upgrade reply, the copy of
// a full player document into the profile, and building the 28-key run
// record. Each runs once per reply, never per frame; the figures say how
// much of one 8.33 ms frame an answer takes.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/online/JsonHelper.h"
#include "game/profile/PlayerData.h"
#include "game/progress/FinishTrigger.h"

namespace {

using Json = nlohmann::ordered_json;

const Json& Document() {
    static const Json doc = Json::parse(R"({
        "username": "ต้น", "coin": 1200, "life": 3, "rank": "C", "highestDistance": 5400.5,
        "maxLife": 6, "level": 7, "credit": 45,
        "skills": {"canPlusAmount": true, "wings": 2, "star": 3, "tnt": 4, "heart": 5,
                   "wingsAmount": 6, "starAmount": 7, "tntAmount": 8, "heartAmount": 9},
        "bag": {"hat": [101, 102], "top": [201, 201, 209], "bottom": [301], "shoes": [], "wing": [505], "gun": [601]},
        "characters": {"Dovrin": true, "Feblo": false, "Zinnet": true}
    })");
    return doc;
}

void BM_ParseUpgradeReply(benchmark::State& state) {
    const Json result = Json::parse(
        R"({"message":"up","amountIncreased":false,"newSkillLevel":4,"newCoin":700,"playerLevel":9,"canPlusAmount":true})");
    for (auto _ : state) {
        auto reply = game::JsonHelper::ParseToDictionary(result);
        int sum = game::JsonHelper::ReadInteger((*reply)["newSkillLevel"], "newSkillLevel") +
                  game::JsonHelper::ReadInteger((*reply)["newCoin"], "newCoin") +
                  game::JsonHelper::ReadInteger((*reply)["playerLevel"], "playerLevel");
        bool flags = game::JsonHelper::ReadFlag((*reply)["amountIncreased"], "amountIncreased") ||
                     game::JsonHelper::ReadFlag((*reply)["canPlusAmount"], "canPlusAmount");
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(flags);
    }
}
BENCHMARK(BM_ParseUpgradeReply);

void BM_SetPlayerData(benchmark::State& state) {
    engine::Log::SetStderr(false);
    engine::World world;
    auto* profile = world.CreateGameObject("PlayerData")->AddComponent<game::PlayerData>();
    for (auto _ : state) {
        profile->CharacterAvailable.clear();
        profile->SetPlayerData(Document());
        benchmark::DoNotOptimize(profile->coin);
    }
}
BENCHMARK(BM_SetPlayerData);

void BM_BuildRunRecord(benchmark::State& state) {
    engine::Log::SetStderr(false);
    engine::World world;
    auto* record = world.CreateGameObject("FinishLine")->AddComponent<game::FinishTrigger>();
    record->itemsDrop = {505, 101};
    record->sessionStartTime = "2026-12-20T12:00:00.1234567Z";
    record->sessionEndTime = "2026-12-20T19:03:00.1234567Z";
    for (auto _ : state) {
        Json built = record->BuildRecord();
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(BM_BuildRunRecord);

}  // namespace

BENCHMARK_MAIN();
