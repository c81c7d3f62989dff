#pragma once
// The hit handler. Sits on every obstacle and enemy trigger volume; when the
// runner's collider (tag "Player") enters, the runner is hit. A missile that
// reaches an unshielded runner calls the copy held by RefHolder. A hit is
// rolled against the dodge chance first, then ignored while the runner is
// invulnerable; otherwise it costs a life, and on the last life it ends the
// run with the crash sequence that RefHolder hosts.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace game {

class PlayerInfo;

class WalkableSideKill : public engine::Component {
public:
    // Every new instance takes the slot; nothing reads it.
    static engine::Ref<WalkableSideKill> Instace;

    static constexpr float kHopScale = 0.75f;  // the hop is three quarters of a jump
    static constexpr float kHurtImmortalSeconds = 3.f;

    engine::Ref<engine::GameObject> player;  // taken when the scene starts
    engine::Ref<PlayerInfo> playerInfo;
    engine::Ref<engine::GameObject> playerAnimation;  // the current character model

    void playerHit();
    // Reloads the active scene (a button in the scene).
    void OnRestart();

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroy() override;

private:
    bool TakePlayer();
    void CrossFadeModel(const char* state);
    void Hop();

    bool registered_ = false;
};

}  // namespace game
