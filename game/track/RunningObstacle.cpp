/*
 * Stocks a pool with one biome's running obstacle and recycles passed copies from a timed
 * coroutine instead of a per-frame Update. InitRunningObstacle clears, stocks and refills the
 * pool, then starts the loop. changeBiome only swaps the stock and leaves the loop as it is, so it
 * relies on an earlier set-up for recycling to go on.
 */
#include "game/track/RunningObstacle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"
#include "engine/core/World.h"
#include "game/run/GameManager.h"
#include "game/bosses/BossManager.h"

namespace game {

engine::SingleInstance<RunningObstacle> RunningObstacle::instance_;

void RunningObstacle::Awake() {
    if (!instance_.Claim(*this)) return;
    ObstaclePool::Awake();
}

void RunningObstacle::OnDestroy() {
    ObstaclePool::OnDestroy();
    instance_.Release(*this);
}

void RunningObstacle::RegisterOperations() {
    auto biomeOperation = [](const char* name, void (RunningObstacle::*act)(int)) {
        // Captures name as a pointer, not a copy of the text, so callers must pass strings that
        // outlive the registration, as the literals below do.
        RegisterIntOperation(name, [name, act](int index, std::string* error) {
            RunningObstacle* self = Instance();
            if (!self || index < 0 || index >= static_cast<int>(self->R_obstalces.size())) {
                if (error) *error = std::string(name) + ": no pool or no biome " + std::to_string(index);
                return false;
            }
            (self->*act)(index);
            return true;
        });
    };
    biomeOperation("RunningObstacle.InitRunningObstacle", &RunningObstacle::InitRunningObstacle);
    biomeOperation("RunningObstacle.changeBiome", &RunningObstacle::changeBiome);
}

void RunningObstacle::UnregisterOperations() {
    engine::Operations::Unregister("RunningObstacle.InitRunningObstacle");
    engine::Operations::Unregister("RunningObstacle.changeBiome");
}

void RunningObstacle::InitRunningObstacle(int biomeIndex) {
    if (!CheckTemplate(R_obstalces, biomeIndex, "R_obstalces")) return;
    ClearAllObstacles();
    // Stopped before a new loop starts, so a repeated set-up does not leave two loops recycling
    // the same pool.
    engine::StopRoutine(loop_);
    AddToPool(R_obstalces[static_cast<size_t>(biomeIndex)], kCopies);
    RefillActiveObstacles();
    loop_ = engine::StartRoutine(*this, OneSecUpdate(this));
    LogState("set up");
}

void RunningObstacle::changeBiome(int biomeIndex) {
    if (!CheckTemplate(R_obstalces, biomeIndex, "R_obstalces")) return;
    StartDeleteObstacles();
    AddToPool(R_obstalces[static_cast<size_t>(biomeIndex)], kCopies);
}

void RunningObstacle::SpawnNext() { SpawnFacingBack(markX, kHeight, kAhead, kDepthRange); }

engine::Routine RunningObstacle::OneSecUpdate(engine::Ref<RunningObstacle> self) {
    for (;;) {
        if (!self) co_return;
        // Looked up on every pass; outside Playing the pass is skipped but the loop keeps ticking,
        // so recycling resumes within about a second.
        GameManager* gm = GameManager::Instance();
        if (gm && gm->CurrentState() == GameState::Playing && BossManager::ObstaclesOn())
            self->TakeBackPassed([](ObstaclePool& pool) { pool.SpawnNext(); });
        co_await engine::Seconds{kLoopPeriod};
    }
}

}  // namespace game
