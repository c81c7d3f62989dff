/*
 * Sets up a small pool from one template and keeps it stocked from a polling routine.
 * InitFlyingObstacle empties the pool, fills it with copies and starts the loop, which reads the
 * game state on each pass, so a change of state is noticed only after the current wait.
 */
#include "game/track/FlyingObstacles.h"

#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"
#include "game/run/GameManager.h"
#include "game/run/RefHolder.h"

namespace game {

void FlyingObstacles::RegisterOperations() {
    RegisterIntOperation("FlyingObstacles.InitFlyingObstacle", [](int index, std::string* error) {
        RefHolder* context = RefHolder::Instance();
        // The pool is looked up at each call, so a missing one is reported as an error.
        if (!context || !context->flyingObstacles) {
            if (error) *error = "FlyingObstacles.InitFlyingObstacle: no flying obstacle pool";
            return false;
        }
        context->flyingObstacles->InitFlyingObstacle(index);
        return true;
    });
}

void FlyingObstacles::UnregisterOperations() {
    engine::Operations::Unregister("FlyingObstacles.InitFlyingObstacle");
}

void FlyingObstacles::InitFlyingObstacle(int /*index*/) {
    // Tested before anything is cleared: without a template the old copies and loop stay as they
    // were.
    if (!CheckTemplate(flying_obs, 0, "flying_obs")) return;
    ClearAllObstacles();
    // A second set-up would otherwise leave two loops refilling the same pool.
    engine::StopRoutine(loop_);
    AddToPool(flying_obs.front(), kCopies);
    maxActive = kCopies;
    loop_ = engine::StartRoutine(*this, OneSecUpdate(this));
    LogState("set up");
}

void FlyingObstacles::SpawnNext() { SpawnFacingBack(markX, kHeight, kAhead, kDepthRange); }

engine::Routine FlyingObstacles::OneSecUpdate(engine::Ref<FlyingObstacles> self) {
    for (;;) {
        if (!self) co_return;
        GameManager* gm = GameManager::Instance();
        if (gm && gm->CurrentState() == GameState::Playing) {
            self->RefillActiveObstacles();
            self->TakeBackPassed([](ObstaclePool& pool) { pool.RefillActiveObstacles(); });
            co_await engine::Seconds{kPlayingPeriod};
        } else {
            // Without a refill callback, copies taken back here are not replaced until play
            // resumes.
            self->TakeBackPassed(nullptr);
            co_await engine::Seconds{kIdlePeriod};
        }
    }
}

}  // namespace game
