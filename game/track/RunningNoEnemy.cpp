/*
 * Runs one endless cycle: wait a random pause, send a runner, watch it each frame until it is
 * passed, destroy it, and start over. currentObstacle links the steps, as SendRunner fills it and
 * the loop empties it. The next pause therefore begins only after the last runner is gone.
 */
#include "game/track/RunningNoEnemy.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/run/RefHolder.h"
#include "game/track/EnemyScript.h"

namespace game {

void RunningNoEnemy::Awake() { player_ = EnemyScript::FindPlayer(); }
void RunningNoEnemy::OnEnable() { player_ = EnemyScript::FindPlayer(); }

void RunningNoEnemy::Start() {
    player_ = EnemyScript::FindPlayer();
    engine::StartRoutine(*this, SpawnLoop(this));
}

// On a warning currentObstacle stays empty, so the loop's watch ends at once and a new pause
// begins.
void RunningNoEnemy::SendRunner() {
    engine::GameObject* runner = player_.get();
    if (runnerTemplates.empty() || !RefHolder::Instance() || !runner) {
        engine::Log::Warning("RunningNoEnemy: runner templates or the player reference missing");
        return;
    }
    const engine::PrefabPtr& source =
        runnerTemplates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(runnerTemplates.size())))];
    if (!source) {
        engine::Log::Warning("RunningNoEnemy: runner templates or the player reference missing");
        return;
    }
    const engine::Vec3 p = runner->transform().position();
    const engine::Vec3 at(p.x + engine::Random::Range(-xOffsetRange, xOffsetRange), kSpawnHeight, p.z + spawnDistance);
    // The half turn about the vertical axis makes the copy face back along the track.
    currentObstacle = engine::Instantiate(source, at, glm::angleAxis(glm::radians(180.f), engine::Vec3(0.f, 1.f, 0.f)));
    engine::Log::Joined(engine::LogLevel::Info, {"RunningNoEnemy sent ", currentObstacle->name()});
}

engine::Routine RunningNoEnemy::SpawnLoop(engine::Ref<RunningNoEnemy> self) {
    for (;;) {
        if (!self) co_return;
        co_await engine::Seconds{engine::Random::Range(self->minSpawnDelay, self->maxSpawnDelay)};
        // The pause may outlast the component, so self is tested again before it is used.
        if (!self) co_return;
        if (!self->currentObstacle) self->SendRunner();
        for (;;) {
            // Both are fetched anew each frame since either may vanish; with the player at z 200,
            // the runner is removed at 185 or less.
            engine::GameObject* runner = self->currentObstacle.get();
            engine::GameObject* player = self->player_.get();
            // Without a player there is nothing to pass: the runner goes at once.
            if (!runner || !player ||
                runner->transform().position().z <= player->transform().position().z - kPassedBy)
                break;
            co_await engine::NextFrame{};
            if (!self) co_return;
        }
        // The runner may already have been destroyed elsewhere, so only a live one is destroyed.
        if (engine::GameObject* runner = self->currentObstacle.get()) engine::Destroy(runner);
        self->currentObstacle.Reset();
    }
}

}  // namespace game
