/*
 * Keeps the lava at a fixed z distance from the runner, plays the burn sound on contact, and hides
 * the lava after its closing animation.
 */
#include "game/bosses/LavaFloor.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/effects/AudioManager.h"

namespace game {

void LavaFloor::LavaOff() { engine::StartRoutine(*this, LavaDownCouroutine()); }

engine::Routine LavaFloor::LavaDownCouroutine() {
    // The object may be destroyed during the 8 s wait, so self is tested before it is touched
    // again.
    engine::Ref<LavaFloor> self(this);
    if (auto* anim = gameObject().GetComponent<engine::Animator>()) anim->Play("LavaOut");
    co_await engine::Seconds{kSinkSeconds};
    if (self) self->gameObject().SetActive(false);
}

void LavaFloor::LateUpdate() {
    if (!player) return;
    engine::Vec3 p = transform().position();
    // With the runner at z 100 the lava sits at 90.
    p.z = player->position().z + zOffset;
    transform().SetPosition(p);
}

void LavaFloor::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySFXByName("lava_burn");
}

}  // namespace game
