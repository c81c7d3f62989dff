/*
 * Answers the player's touch on an obstacle trigger with a crash or a stumble, chosen by the lives
 * left before the hit, and runs the timed parts as routines. Start finds the player and the model
 * by tag and the later steps work on those references, skipping whatever is empty. The first
 * component to wake also owns the two button operations and gives them up in OnDestroy.
 */
#include "game/run/CollisionDetect.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/run/PlayerInfo.h"
#include "game/run/PlayerMovement.h"

namespace game {

namespace {
constexpr float kFade = 0.1f;  // seconds
}

engine::Ref<CollisionDetect> CollisionDetect::operationsOwner_;

void CollisionDetect::Awake() {
    // Every obstacle may carry one; the buttons reach the first that woke.
    if (operationsOwner_) return;
    operationsOwner_ = this;
    using engine::Operations;
    // The handlers test this reference at each call and report an error once the component is
    // gone.
    engine::Ref<CollisionDetect> self(this);
    auto bind = [self](const char* name, void (CollisionDetect::*fn)()) {
        Operations::Register(name, [self, name, fn](const Operations::Json& args, std::string* err) {
            if (!engine::ArgCount(args, 0, err)) return false;
            if (!self) {
                if (err) *err = std::string(name) + ": no CollisionDetect";
                return false;
            }
            ((*self).*fn)();
            return true;
        });
    };
    bind("CollisionDetect.OnRespawn", &CollisionDetect::OnRespawn);
    bind("CollisionDetect.OnRestart", &CollisionDetect::OnRestart);
}

void CollisionDetect::OnDestroy() {
    // Only the owner may remove the operations; once the slot is empty, the next component to wake
    // can claim it.
    if (operationsOwner_.get() != this) return;
    operationsOwner_.Reset();
    engine::Operations::Unregister("CollisionDetect.OnRespawn");
    engine::Operations::Unregister("CollisionDetect.OnRestart");
}

void CollisionDetect::Start() {
    player = engine::FindWithTag("Player");
    // A missing object is only logged, because the later steps test their references before use.
    if (!player) engine::Log::Warning("Player not found!");
    playerModel = engine::FindWithTag("PlayerModel");
    if (!playerModel) engine::Log::Warning("PlayerModel not found!");
    if (player) playerInfo = player->GetComponent<PlayerInfo>();
    if (gameOverPanel) gameOverPanel->SetActive(false);
}

void CollisionDetect::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    engine::Ref<CollisionDetect> self(this);
    // life is read before LoseLife below: with 2 lives the hit is a stumble, with 1 it is the
    // crash. Without a PlayerInfo every hit is a stumble.
    if (playerInfo && playerInfo->life < 2) {
        engine::StartRoutine(*this, CrashSequence(self));
    } else {
        if (stumbleSound) stumbleSound->Play();
        CrossFadeCamera("CameraCash");
        engine::StartRoutine(*this, IdleReturn(self));
    }
    if (playerInfo) playerInfo->LoseLife(1);
}

// Static, with the reference passed by value, so the coroutine keeps its own copy and can test
// after each wait whether the component still exists. A bare this could not be tested.
engine::Routine CollisionDetect::CrashSequence(engine::Ref<CollisionDetect> self) {
    self->CrossFadeCamera("CameraCollis");
    if (self->collisionSound) self->collisionSound->Play();
    self->SetMovementEnabled(false);
    self->CrossFadeModel("stubmle");
    co_await engine::Seconds(1.f);
    if (!self) co_return;
    if (self->fadeOut) {
        // fadeIn goes off only when there is a fadeOut to take its place.
        if (self->fadeIn) self->fadeIn->SetActive(false);
        self->fadeOut->SetActive(true);
    }
    // The panel follows one second after the fade begins, two after the crash.
    co_await engine::Seconds(1.f);
    if (self && self->gameOverPanel) self->gameOverPanel->SetActive(true);
}

engine::Routine CollisionDetect::IdleReturn(engine::Ref<CollisionDetect> self) {
    // Leaves the stumble's camera state a second to show before the camera goes back to idle.
    co_await engine::Seconds(1.f);
    if (!self || !self->mainCamera) co_return;
    if (auto* animator = self->mainCamera->GetComponent<engine::Animator>()) animator->Play("CameraIdle");
}

void CollisionDetect::OnRespawn() {
    // Set to 1, not raised by 1, so the next touch is a crash again.
    if (playerInfo) playerInfo->life = 1;
    SetMovementEnabled(true);
    CrossFadeModel("run");
    CrossFadeCamera("CameraStart");
    if (gameOverPanel) gameOverPanel->SetActive(false);
    if (fadeOut) fadeOut->SetActive(false);
    if (fadeIn) fadeIn->SetActive(true);
}

void CollisionDetect::OnRestart() { engine::SceneManager::ReloadActiveScene(); }

void CollisionDetect::CrossFadeCamera(const char* state) {
    if (!mainCamera) return;
    if (auto* animator = mainCamera->GetComponent<engine::Animator>()) animator->CrossFadeInFixedTime(state, kFade);
}

void CollisionDetect::CrossFadeModel(const char* state) {
    if (!playerModel) return;
    if (auto* animator = playerModel->GetComponent<engine::Animator>()) animator->CrossFadeInFixedTime(state, kFade);
}

void CollisionDetect::SetMovementEnabled(bool on) {
    if (!player) return;
    if (auto* movement = player->GetComponent<PlayerMovement>()) movement->SetEnabled(on);
}

}  // namespace game
