// Scene data of the hits, lives and continues and of the timed effects: the
// hit handler that missiles call, the shield with its two states, the run
// camera's crash state, the fade overlay the continue hides, the safety volume
// under the track, and the hooks the obstacle pools use to make their trigger
// volumes hit the runner and their falling obstacles fall.
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/run/FallTrigger.h"
#include "game/run/RefHolder.h"
#include "game/run/WalkableSideKill.h"
#include "game/run/fallOfTheMap.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"

namespace game {

namespace {

// Under the road (its top is y = 0), long enough for any run: a runner at
// 50 units/s covers 180,000 units in an hour.
const engine::Vec3 kSafetyCenter{0.f, -4.f, 199000.f};
const engine::Vec3 kSafetySize{200.f, 4.f, 400000.f};

engine::Animator* AnimatorWithStates(engine::GameObject& object, std::initializer_list<const char*> states) {
    auto* animator = object.GetComponent<engine::Animator>();
    if (!animator) animator = object.AddComponent<engine::Animator>();
    for (const char* state : states)
        if (!animator->HasState(0, state)) animator->AddState(state, 0);
    return animator;
}

}  // namespace

void attachObstacleHit(engine::GameObject& triggerVolume) {
    if (!triggerVolume.GetComponent<WalkableSideKill>()) triggerVolume.AddComponent<WalkableSideKill>();
}

void attachFallTrigger(engine::GameObject& obstacle) {
    if (!obstacle.GetComponent<FallTrigger>()) obstacle.AddComponent<FallTrigger>();
    engine::Animator* animator = obstacle.GetComponentInChildren<engine::Animator>(true);
    if (!animator) {
        animator = AnimatorWithStates(obstacle, {"Stand", "fall"});
        animator->SetDefaultState("Stand", 0);
    } else if (!animator->HasState(0, "fall")) {
        animator->AddState("fall", 0);
    }
}

void buildHits(GameSceneBuilder& b) {
    auto* context = b.managers ? b.managers->GetComponent<RefHolder>() : nullptr;
    b.Require(context != nullptr, "RefHolder on Managers (hits and timed effects)");
    b.Require(b.playerRoot != nullptr, "player root (hits and timed effects)");
    b.Require(b.mainCamera != nullptr, "main camera (crash state)");
    if (!context || !b.playerRoot) return;

    // The hit handler missiles call; not a trigger volume of its own.
    engine::GameObject* handler = b.Create("HitHandler", b.managers);
    context->walkableSideKill = handler->AddComponent<WalkableSideKill>();

    if (!context->shield) {
        engine::GameObject* shield = b.Create("Shield", b.playerRoot);
        shield->transform().SetLocalPosition(engine::Vec3(0.f, 1.f, 0.f));
        engine::Animator* animator = AnimatorWithStates(*shield, {"ShieldIdle", "ShieldUp", "ShieldDown"});
        animator->SetDefaultState("ShieldIdle", 0);
        context->shield = shield;
    }

    if (b.mainCamera) {
        engine::Animator* camera = AnimatorWithStates(*b.mainCamera, {"CameraIdle", "CameraCollis"});
        if (camera->currentState(0).empty()) camera->SetDefaultState("CameraIdle", 0);
    }

    if (!context->fadeout) {
        engine::GameObject* fade = b.Create("Fadeout", b.canvas);
        fade->SetActive(false);
        context->fadeout = fade;
    }

    engine::GameObject* safety = b.Create("FallOfTheMap");
    safety->transform().SetPosition(kSafetyCenter);
    auto* volume = safety->AddComponent<engine::BoxCollider>();
    volume->SetSize(kSafetySize);
    volume->SetIsTrigger(true);
    safety->AddComponent<fallOfTheMap>();

    b.Require(context->walkableSideKill.get() != nullptr, "RefHolder.walkableSideKill");
    b.Require(context->shield.get() != nullptr, "RefHolder.shield");
    b.Require(context->fadeout.get() != nullptr, "RefHolder.fadeout");
}

}  // namespace game
