/*
 * Plays the fall animation once when the runner comes within kTriggerDistance along z, then a
 * sound kSoundDelay seconds later. OnEnable rearms it, so an object that is hidden and shown again
 * can fall again.
 */
#include "game/run/FallTrigger.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/effects/AudioManager.h"
#include "game/run/RefHolder.h"

namespace game {

void FallTrigger::Awake() { animator_ = GetComponentInChildren<engine::Animator>(true); }

void FallTrigger::OnEnable() { triggered_ = false; }

void FallTrigger::Update() {
    if (triggered_) return;
    RefHolder* context = RefHolder::Instance();
    if (!context || !context->thePlayer) return;
    // The difference is signed, so an object already behind the runner triggers too.
    if (transform().position().z - context->thePlayer->transform().position().z >= kTriggerDistance) return;
    triggered_ = true;
    if (animator_) animator_->Play("fall");
    // Drops a sound still waiting from an earlier fall.
    engine::StopRoutine(pendingSound_);
    pendingSound_ = engine::StartRoutine(*this, FallSound());
}

engine::Routine FallTrigger::FallSound() {
    co_await engine::Seconds(kSoundDelay);
    if (auto* audio = AudioManager::Instance()) audio->PlayFastFall();
}

}  // namespace game
