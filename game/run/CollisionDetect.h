#pragma once
// The obstacle-hit handler of the run's first form, still carried by obstacle
// triggers of older scene data. A touch by the "Player" collider costs a life
// with no dodge and no invulnerability; at one life left or fewer it plays the
// crash sequence (camera shake, crash sound, runner stopped, fade, game-over
// panel) without changing the game state. Its own buttons continue
// (OnRespawn) or reload the scene (OnRestart). The run core's hit handler
// (WalkableSideKill) replaced it; nothing calls it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace game {

class PlayerInfo;

class CollisionDetect : public engine::Component {
public:
    // Found at scene start by the tags "Player" and "PlayerModel".
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> playerModel;
    // Scene data.
    engine::Ref<engine::AudioSource> collisionSound;
    engine::Ref<engine::AudioSource> stumbleSound;
    engine::Ref<engine::GameObject> mainCamera;
    engine::Ref<engine::GameObject> fadeOut;
    engine::Ref<engine::GameObject> fadeIn;
    engine::Ref<engine::GameObject> gameOverPanel;
    // The player root's, taken at scene start.
    engine::Ref<PlayerInfo> playerInfo;

    // Button: one life back, the runner moving again, the fade undone.
    void OnRespawn();
    // Button: reload the active scene.
    void OnRestart();

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroy() override;

private:
    static engine::Routine CrashSequence(engine::Ref<CollisionDetect> self);
    static engine::Routine IdleReturn(engine::Ref<CollisionDetect> self);
    void CrossFadeCamera(const char* state);
    void CrossFadeModel(const char* state);
    void SetMovementEnabled(bool on);

    static engine::Ref<CollisionDetect> operationsOwner_;
};

}  // namespace game
