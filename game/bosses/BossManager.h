#pragma once
// The boss scheduler of the game scene. One endless routine waits for a run,
// rolls for a boss every waitTime seconds and, on a success, announces it
// (the warp plane's red fade and "BossSpawning"); three seconds later it
// shows one of the four boss objects at random, which starts that fight. The
// first boss on a device comes with the boss tutorial, which stops time until
// the fire button is pressed.
// It owns the two flags other subsystems read to make room for a fight:
// canSpawnBoss (false from an announcement until 3 s after that boss's death;
// the biome changes and the red boss light follow it) and isObstaclesOn
// (false while the slime boss holds the track; the ground and running pools
// pause on it). One per game scene; a second copy destroys its own object.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingleInstance.h"

namespace engine {
class GameObject;
}

namespace game {

class BossManager : public engine::Component {
public:
    static constexpr const char* kTutorialKey = "isbosstutorial";
    static constexpr float kRollChance = 0.55f;    // a roll below this announces a boss
    static constexpr float kAnnounceSeconds = 3.f;  // announcement to the boss's entry

    // Null before one is created and once it is destroyed.
    static BossManager* Instance() { return instance_.get(); }
    // The two flags of the scene's scheduler; their construction value (true)
    // in a scene without one.
    static bool CanSpawn() { return !instance_ || instance_->canSpawnBoss; }
    static bool ObstaclesOn() { return !instance_ || instance_->isObstaclesOn; }

    // Scene data and state, in declaration order.
    std::vector<engine::Ref<engine::GameObject>> bosses;  // bat, slime, rabbit, UFO; all hidden but the fighter
    bool canSpawnBoss = true;
    bool isBossOn = false;  // master switch: no boss is announced while false
    bool isObstaclesOn = true;
    int waitTime = 2;  // whole seconds before each roll
    bool isbosstutorial = false;  // read from the device at creation

    // Fades the red warp plane out; called by each boss as it dies.
    void onBossDied();
    // Hides every boss, then shows one drawn uniformly (the same may come twice).
    void SwitchToNextBoss();
    // Shows the named boss ("Bat", "Slime", "Rabbit", "UFO") at once, as the
    // switch would after an announcement: the loop waits again for the boss's
    // flags, dropping a roll or switch it had pending. False when the scene has
    // no such boss. For scripts.
    bool SpawnBoss(const std::string& name);
    // The fire button's handler while the boss tutorial is up: closes it,
    // remembers it on the device and lets time run again.
    void CloseBossTutorial();

    // The boss object shown now, or null.
    engine::GameObject* ActiveBoss() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine BossLoop();
    void OpenBossTutorial();
    void RegisterOperations();

    static engine::SingleInstance<BossManager> instance_;
    engine::RoutineHandle loop_;  // the running BossLoop
    bool registered_ = false;
    int tutorialListener_ = -1;  // token on the fire button while the tutorial is up
};

}  // namespace game
