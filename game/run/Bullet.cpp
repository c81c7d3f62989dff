/*
 * Moves a shot forward each frame and, when it touches a tagged obstacle or slime, plays the
 * matching effect and sound, hides the target and destroys the shot. The runner's speed is read
 * once in Start, so later changes to it do not alter a shot in flight.
 */
#include "game/run/Bullet.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/effects/AudioManager.h"
#include "game/effects/ParticlesManager.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"

namespace game {

void Bullet::Start() {
    RefHolder* context = RefHolder::Instance();
    engine::GameObject* player = context ? context->thePlayer.get() : nullptr;
    PlayerMovement* movement = player ? player->GetComponent<PlayerMovement>() : nullptr;
    baseSpeed_ = movement ? movement->forwardSpeed : 0.f;
}

void Bullet::Update() {
    engine::Transform& t = transform();
    // With speed 50 and baseSpeed_ 20, a frame of 0.02 s moves the shot 1.4 units.
    t.SetPosition(t.position() + engine::Vec3(0.f, 0.f, (speed + baseSpeed_) * engine::Time::deltaTime()));
}

void Bullet::OnTriggerEnter(engine::Collider& other) {
    // The tag is read from the root, which is also the object hidden below, so a touch on a child
    // collider removes the whole obstacle.
    engine::GameObject& root = other.gameObject().transform().root().gameObject();
    const bool obstacle = root.CompareTag("Obstacle");
    const bool slime = !obstacle && root.CompareTag("SlimeObstacle");
    if (!obstacle && !slime) return;

    const engine::Vec3 at = transform().position();
    ParticlesManager* effects = ParticlesManager::Instance();
    AudioManager* audio = AudioManager::Instance();
    if (obstacle) {
        if (effects) effects->PlayEffect("MagicExplode", at);
        if (audio) audio->PlayBomb2();
    } else {
        if (effects) effects->PlayEffect("SlimeDead", at);
        if (audio) audio->PlaySFXByName("SlimeDead");
    }
    // The pools take hidden objects back and reuse them.
    root.SetActive(false);
    // Pending destruction also stops the contacts still queued in this physics
    // step, so one shot clears one obstacle.
    engine::Destroy(&gameObject());
}

}  // namespace game
