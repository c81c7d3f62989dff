/*
 * Recycles a fixed list of coin objects in front of the runner. A routine calls Sweep at a fixed
 * interval; it hands the coins left behind to RecycleCoin and then lets StepDifficulty raise the
 * level. The difficulty decides which block of list indices is laid out again, and spawnMark keeps
 * new places from falling behind earlier ones.
 */
#include "game/pickups/ExtraCoinManager.h"

#include <string>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

namespace game {

namespace {

engine::Routine SweepLoop(engine::Ref<ExtraCoinManager> self) {
    co_await engine::Seconds{ExtraCoinManager::kSweepSeconds};
    while (self) {
        self->Sweep();
        co_await engine::Seconds{ExtraCoinManager::kSweepSeconds};
    }
}

}  // namespace

void ExtraCoinManager::Awake() {
    registered_ = true;
    engine::Ref<ExtraCoinManager> self(this);
    engine::Operations::RegisterSection("extraCoins", [self]() -> engine::Operations::Json {
        if (!self) return engine::Operations::Json::object();
        int shown = 0;
        for (const auto& coin : self->coins) shown += coin && coin->activeSelf() ? 1 : 0;
        return {{"difficulty", self->difficulty},
                {"spawnMark", self->spawnMark},
                {"count", self->coins.size()},
                {"shown", shown}};
    });
}

void ExtraCoinManager::Start() {
    coins.clear();
    // Group order and then child order give each coin its index, and the index decides at which
    // difficulty it is recycled. Reordering the groups therefore changes which coins appear when.
    for (const auto& group : coinGroups) {
        if (!group) continue;
        for (engine::Transform* child : group->children()) coins.emplace_back(&child->gameObject());
    }
    for (auto& coin : coins) coin->SetActive(true);
    engine::StartRoutine(*this, SweepLoop(engine::Ref<ExtraCoinManager>(this)));
}

void ExtraCoinManager::OnDestroy() {
    if (!registered_) return;
    registered_ = false;
    engine::Operations::UnregisterSection("extraCoins");
}

void ExtraCoinManager::Sweep() {
    if (playerPosition) {
        const float runnerZ = playerPosition->position().z;
        for (size_t i = 0; i < coins.size(); ++i) {
            engine::GameObject* coin = coins[i].get();
            // Hidden coins are tested too, so a collected coin can return and a coin hidden at one
            // difficulty can be laid out when its block's turn comes.
            if (coin && runnerZ - coin->transform().position().z > behindThreshold)
                RecycleCoin(*coin, static_cast<int>(i));
        }
    }
    StepDifficulty();
}

void ExtraCoinManager::RecycleCoin(engine::GameObject& coin, int coinIndex) {
    // Difficulty 1 owns indices 0 to kCoinsPerStep - 1, difficulty 2 the next block of that size,
    // and so on. Coins of earlier blocks are hidden once they fall behind.
    const bool belongs = kCoinsPerStep * (difficulty - 1) <= coinIndex && coinIndex < kCoinsPerStep * difficulty;
    if (!belongs || !playerPosition) {
        coin.SetActive(false);
        return;
    }
    float z = playerPosition->position().z + engine::Random::Range(60.f, 90.f);
    // With the runner at 100 and a draw of 70 the coin would go to 170; if spawnMark is already
    // 200, it goes between 205 and 215 instead.
    if (z < spawnMark) z = spawnMark + engine::Random::Range(5.f, 15.f);
    spawnMark = z;
    const float y = engine::Random::Range(1.5f, 5.f);
    const float x = engine::Random::Range(-4.f, 4.f);
    coin.transform().SetPosition(engine::Vec3(x, y, z));
    coin.SetActive(true);
}

void ExtraCoinManager::StepDifficulty() {
    if (difficulty >= kMaxDifficulty || !playerPosition) return;
    // The limit check above comes first because difficulty is used as an index here. One call
    // raises it by one step at most, and the new block counts from the next sweep, as recycling
    // has already run.
    if (playerPosition->position().z > kStepAt[difficulty - 1]) {
        ++difficulty;
        engine::Log::Joined(engine::LogLevel::Info, {"Extra coins: difficulty ", engine::IntText(difficulty).view()});
    }
}

}  // namespace game
