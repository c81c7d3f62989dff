/*
 * Turns a collision with the runner into a dodge, an ignored hit, a lost life or the end of the
 * run. The trigger callback and the registered playerHit operation both end in playerHit, which
 * refreshes its references through TakePlayer and then tests its cases in a fixed order, returning
 * at the first that applies. CrossFadeModel and Hop give the reaction shared by a dodge and a
 * survived hit. Run state lives in RefHolder and PlayerInfo, so the copies share it, while a
 * common count of awake copies decides when the two operations are withdrawn.
 */
#include "game/run/WalkableSideKill.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/effects/AudioManager.h"
#include "game/effects/ParticlesManager.h"
#include "game/progress/FinishTrigger.h"
#include "game/progress/SoundFxExtra.h"
#include "game/run/PlayerInfo.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"
#include "game/ui/UIManager.h"

namespace game {

engine::Ref<WalkableSideKill> WalkableSideKill::Instace;

namespace {

// Obstacles come and go with their pools; the operations stay while one lives.
int& LiveCount() {
    static int count = 0;
    return count;
}

// The copy held by RefHolder comes first; the static slot, holding whichever copy woke last, is
// the fallback. The operations call this on each use instead of capturing a copy, so they don't
// depend on the one that registered them.
WalkableSideKill* OperationTarget() {
    RefHolder* context = RefHolder::Instance();
    if (context && context->walkableSideKill) return context->walkableSideKill.get();
    return WalkableSideKill::Instace.get();
}

const std::string kPlayerHit = "WalkableSideKill.playerHit";
const std::string kOnRestart = "WalkableSideKill.OnRestart";

void RegisterOperations() {
    using engine::Operations;
    // Stateless calls, the same every time: a copy waking while they are
    // registered (each obstacle copy does) has nothing to add.
    if (Operations::Has(kPlayerHit) && Operations::Has(kOnRestart)) return;
    Operations::Register(kPlayerHit, [](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        WalkableSideKill* target = OperationTarget();
        if (!target) {
            if (err) *err = "WalkableSideKill.playerHit: no hit handler in the scene";
            return false;
        }
        target->playerHit();
        return true;
    });
    Operations::Register(kOnRestart, [](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        WalkableSideKill* target = OperationTarget();
        if (!target) {
            if (err) *err = "WalkableSideKill.OnRestart: no hit handler in the scene";
            return false;
        }
        target->OnRestart();
        return true;
    });
}

}  // namespace

void WalkableSideKill::Awake() {
    Instace = this;
    registered_ = true;
    ++LiveCount();
    // Registered by every copy: a world torn down without OnDestroy leaves the count behind.
    RegisterOperations();
}

void WalkableSideKill::OnDestroy() {
    // Only a copy that went through Awake was counted, so only such a copy may lower the count,
    // and only once.
    if (!registered_) return;
    registered_ = false;
    // The test above zero keeps the count from going negative; the copy that brings it to zero
    // removes both operations.
    if (LiveCount() > 0 && --LiveCount() == 0) {
        engine::Operations::Unregister(kPlayerHit);
        engine::Operations::Unregister(kOnRestart);
    }
}

void WalkableSideKill::Start() { TakePlayer(); }

bool WalkableSideKill::TakePlayer() {
    // Start may run before RefHolder has its player, so playerHit calls this again and the lookup
    // is repeated until both references are set.
    if (player && playerInfo) return true;
    RefHolder* context = RefHolder::Instance();
    if (!context || !context->thePlayer) return false;
    player = context->thePlayer;
    playerInfo = player->GetComponent<PlayerInfo>();
    return player && playerInfo;
}

void WalkableSideKill::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("Player")) playerHit();
}

void WalkableSideKill::OnRestart() { engine::SceneManager::ReloadActiveScene(); }

void WalkableSideKill::CrossFadeModel(const char* state) {
    if (!playerAnimation) return;
    if (auto* animator = playerAnimation->GetComponentInChildren<engine::Animator>(true))
        animator->CrossFadeInFixedTime(state, 0.1f);
}

void WalkableSideKill::Hop() {
    PlayerMovement* movement = player ? player->GetComponent<PlayerMovement>() : nullptr;
    if (!movement) return;
    // Cleared even in the air, so a hit in mid-jump cancels the rise or fall but adds no hop.
    movement->verticalVelocity = 0.f;
    if (!movement->isGrounded) return;
    movement->isGrounded = false;
    movement->isJumping = true;
    // Launch speed for a given height, v = sqrt(-2 * g * h): gravity -20 and jumpHeight 2 give
    // sqrt(60), about 7.75, which rises 1.5. The max keeps a positive gravity from producing a
    // NaN.
    movement->verticalVelocity = std::sqrt(std::max(0.f, -2.f * movement->gravity * movement->jumpHeight * kHopScale));
}

void WalkableSideKill::playerHit() {
    RefHolder* context = RefHolder::Instance();
    if (!context || !TakePlayer()) {
        engine::Log::Warning("WalkableSideKill.playerHit: no run context or player; hit ignored");
        return;
    }
    playerAnimation = context->playerModel;
    // After the fatal hit nothing reaches the runner until the continue.
    if (context->isPlayerDown()) {
        engine::Log::Info("Player is down; hit ignored");
        return;
    }
    PlayerMovement* movement = player->GetComponent<PlayerMovement>();
    const bool flying = movement && movement->useWing;

    // The dodge draw is in [0, 1): a dodge of 100 dodges every hit.
    const float roll = std::min(engine::Random::Value(), std::nextafter(1.f, 0.f));
    // With dodge 25, rolls below 0.25 dodge; with dodge 0 even a roll of 0 fails the strict test.
    if (roll < playerInfo->dodge / 100.f) {
        if (auto* audio = AudioManager::Instance()) audio->PlaySFXByName("DodgeFx");
        if (auto* effects = ParticlesManager::Instance())
            effects->PlayEffectByScaleWithParent("wow", player->transform().position() + engine::Vec3(0.f, 2.f, 0.f),
                                                 engine::QuatIdentity(), engine::Vec3(2.f), &player->transform(),
                                                 false);
        // A runner using the wing keeps its current animation, here and after a survived hit.
        if (!flying) CrossFadeModel("Hit");
        Hop();
        return;
    }
    if (RefHolder::isImmortal) {
        engine::Log::Info("Player Immortal!!");
        return;
    }

    if (UIManager* shell = UIManager::Instance()) shell->StartRedScreen();
    if (auto* hits = SoundFxExtra::Instance()) hits->ReducePitch();
    if (auto* record = FinishTrigger::Instance()) {
        record->heartLost -= 1;
        record->heartDamage += 1;
    }

    // Tested before the life is taken: a runner with 1 life goes down here, one with 2 takes the
    // hurt branch below.
    if (playerInfo->life < 2) {
        if (auto* audio = AudioManager::Instance()) audio->PlayPain();
        if (auto* collider = player->GetComponent<engine::Collider>()) collider->SetEnabled(false);
        context->MarkPlayerDown();
        playerInfo->LoseLife(1);
        context->StartEndSequence();
        return;
    }
    if (!flying) CrossFadeModel("Hit");
    if (auto* audio = AudioManager::Instance()) audio->RandomPlayHurtSound();
    context->StartImmortalBlink(kHurtImmortalSeconds);
    Hop();
    context->StartSpeedDip();
    playerInfo->LoseLife(1);
}

}  // namespace game
