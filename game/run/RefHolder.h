#pragma once
// The run context: one component in the game scene holding the references the
// rest of the game reaches through it (player root, current character model,
// run camera, obstacle pools, shield and warp plane, shot template) and a few
// run-wide values (continues left, the invulnerability flag, the shot colour).
// It shows the chosen character by instantiating its model template, and sets
// the run statistics from the character's base table and the worn items.
// Created before PlayerMovement, which reads it during its own creation.
// It also runs the run's timed effects (invulnerability and its blink, speed
// boosts, super jumps, the shield, the firing pose, wing flight) as routines
// that outlive the pickup or button that started them, hosts routines for
// other components (the crash sequence and speed dip of a hit among them), and
// performs the continue after game over (OnRespawn).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Transform.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/run/GameState.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace game {

class ObstacleReuser;
class RunningObstacle;
class FlyingObstacles;
class SkillPanelManager;
class WalkableSideKill;
class GunFxManager;
class PlayerMovement;

class RefHolder : public engine::Component {
public:
    struct CharacterEntry {
        std::string characterName;
        engine::PrefabPtr characterObject;
    };

    // The eight stats a worn item adds (catalog order).
    struct ClothStat {
        int heart = 0;
        int jump = 0;
        int shield = 0;
        int damage = 0;
        int bullet = 0;
        int speed = 0;
        int critical = 0;
        int dodge = 0;
    };

    static constexpr int kTargetFrameRate = 120;
    static constexpr float kClothSpeedFloor = 20.f;

    // Null before one is created and once it is destroyed.
    static RefHolder* Instance() { return instance_.get(); }

    // Scene data, in declaration order.
    engine::Ref<engine::GameObject> thePlayer;
    engine::Ref<engine::GameObject> playerModel;  // the current model instance
    engine::Ref<engine::GameObject> fadeout;
    engine::Ref<engine::GameObject> mainCam;
    std::vector<engine::Ref<engine::AudioSource>> jumpSounds;
    // Hits are ignored while true.
    static bool isImmortal;
    engine::Ref<ObstacleReuser> obstacleReuser;
    engine::Ref<RunningObstacle> runningObstacle;
    engine::Ref<FlyingObstacles> flyingObstacles;
    engine::Ref<SkillPanelManager> skillPanelManager;
    int RespawnAmount = 5;  // continues left in the run
    engine::Ref<WalkableSideKill> walkableSideKill;
    engine::PrefabPtr bulletTemplate;
    engine::Ref<engine::Transform> shootOrigin;
    engine::Ref<engine::GameObject> shield;
    std::vector<CharacterEntry> characterList;
    std::map<std::string, engine::PrefabPtr, std::less<>> characterDict;
    engine::MaterialPtr bulletMaterial;  // shots fired in flight
    engine::Color bulletColor = engine::Color::red();  // tint of every shot
    engine::Ref<GunFxManager> gunFxManager;
    engine::Ref<engine::Transform> characterParent;
    engine::Ref<engine::GameObject> warpPlane;

    // Shows the named character: a fresh instance of its template under
    // characterParent, scaled and placed for the menu, wired into its users.
    // An unknown name keeps the current model.
    void ChangeModel(const std::string& name);
    engine::PrefabPtr GetCharacter(std::string_view name) const;
    // Puts the player root at the named character's menu height.
    void handleMainMenuPos(std::string_view name);
    // Base statistics of PlayerInfo.currentCharacter; always followed by handleClothStat.
    void handleCharactersSkills();
    // Adds the statistics of every worn item.
    void handleClothStat();
    // One worn item's share of handleClothStat; the speed floor applies per item.
    void ApplyClothStat(const ClothStat& item);

    // Timed effects. Durations in scaled seconds, speeds in units per second.
    static constexpr float kBlinkStep = 0.05f;
    static constexpr float kFiringPoseSeconds = 1.f;
    static constexpr float kShieldEaseSeconds = 0.1f;
    static constexpr float kFiringEaseSeconds = 0.05f;
    static constexpr float kWingColliderDelay = 0.5f;
    static constexpr float kMagnetSeconds = 10.f;
    static constexpr int kShieldLayer = 1;
    static constexpr int kFiringLayer = 2;

    // isImmortal at once until `duration` after the latest call; the model
    // blinks (not in first person) and always ends visible.
    void StartImmortalBlink(float duration);
    void BoostForwardSpeed(float boostedSpeed, float duration);
    void ActivateSuperJumpEffect(float jumpBoost, float duration);
    // The double-speed skill: twice RealForwardSpeed for runX2Duration.
    void passiveBoost();
    // The shield skill: missiles are blocked for shieldDuration.
    void passiveShield();
    // Restarted by every shot: the firing pose stays up 1 s after the last one.
    void StartFiringPose();
    // Lifts the runner to targetY over duration / 4, flies level for duration,
    // comes down over duration / 4 and lands with a blast.
    void ActivateWingEffect(float boostedSpeed, float targetY, float duration);
    void ClearClosestObstacles(int amount);
    void ClearRunningObstacles(int amount);
    void ClearFlyingObstacles(int amount);
    void StartMagnetTimer();
    // Runs `routine` on the run context so that it survives its starter being
    // hidden or destroyed. Empty handle when the context is inactive.
    engine::RoutineHandle StartHostedRoutine(engine::Routine routine);

    // forwardSpeed when a boost ends: the base speed minus the running dips.
    float BaseForwardSpeed(const PlayerMovement& movement) const;

    // Hits (WalkableSideKill). The speed dip lowers forwardSpeed by 5 for
    // 0.5 s as an offset that boosts and their ends respect.
    static constexpr float kSpeedDip = 5.f;
    static constexpr float kSpeedDipSeconds = 0.5f;
    static constexpr float kCrashSeconds = 1.f;
    void StartSpeedDip();
    float speedDip() const { return speedDip_; }
    // The fatal hit: from here until the continue no hit counts, and a resume
    // from pause keeps the collider and the motion off.
    void MarkPlayerDown();
    bool isPlayerDown() const { return playerDown_; }
    // Crash sequence, then GameOver.
    void StartEndSequence();

    // The continue after game over, in a fixed order; acts only in GameOver
    // with continues left.
    static constexpr int kRespawnClearAmount = 20;
    static constexpr float kRespawnImmortalSeconds = 3.f;
    void OnRespawn();
    bool CanContinue() const;
    // Both continue buttons (advert and credit) stay locked while one is
    // pending. BeginContinue is false, and changes nothing, unless CanContinue;
    // CancelContinue after a refused advert or server call; OnRespawn ends it.
    bool BeginContinue();
    void CancelContinue();
    bool continuePending() const { return continuePending_; }
    void OnRestart();

    // Shooting. One shot from bulletTemplate at shootOrigin, tinted bulletColor
    // (bulletMaterial in flight), one bullet spent, gone after kShotLifetime;
    // with no bullets left only the out-of-ammunition sound.
    static constexpr float kShotLifetime = 3.f;  // seconds
    void passiveShoot();

    // Routines in flight, for tests and the dump.
    const engine::RoutineHandle& speedBoostRoutine() const { return speedBoost_; }
    const engine::RoutineHandle& doubleSpeedRoutine() const { return doubleSpeed_; }
    const engine::RoutineHandle& shieldRoutine() const { return shieldRoutine_; }
    const engine::RoutineHandle& firingPoseRoutine() const { return firingPose_; }
    const engine::RoutineHandle& superJumpRoutine() const { return superJump_; }
    const engine::RoutineHandle& immortalRoutine() const { return immortal_; }
    const engine::RoutineHandle& wingRoutine() const { return wing_; }

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Routine BlinkRoutine(engine::Ref<RefHolder> self, float duration);
    // The runner's renderers while a blink runs, in lists kept from one to the next.
    std::vector<engine::SkinnedMeshRenderer*> blinkFound_;
    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> blinkRenderers_;

    void RegisterOperations();
    void UnregisterOperations();
    void RegisterEffectOperations();
    void UnregisterEffectOperations();
    void RegisterShootOperations();
    void UnregisterShootOperations();
    void OnStateWhileDown(GameState state);
    void StopWatchingState();
    PlayerMovement* Movement() const;
    void StartBoost(engine::RoutineHandle& handle, float boostedSpeed, float duration);
    void SpawnEffect(const char* key, engine::Vec3 offset, float lifetime);

    static engine::Routine BoostRoutine(engine::Ref<RefHolder> self, float boostedSpeed, float duration);
    static engine::Routine ImmortalRoutine(float duration);
    static engine::Routine SuperJumpRoutine(engine::Ref<RefHolder> self, float jumpBoost, float duration);
    static engine::Routine ShieldRoutine(engine::Ref<RefHolder> self, float duration);
    static engine::Routine FiringPoseRoutine(engine::Ref<RefHolder> self);
    static engine::Routine WingRoutine(engine::Ref<RefHolder> self, float boostedSpeed, float targetY,
                                       float duration);
    static engine::Routine SpeedDipRoutine(engine::Ref<RefHolder> self, float amount);
    static engine::Routine EndSequenceRoutine(engine::Ref<RefHolder> self);

    static engine::SingleInstance<RefHolder> instance_;
    bool registered_ = false;

    engine::RoutineHandle speedBoost_;
    engine::RoutineHandle doubleSpeed_;
    engine::RoutineHandle shieldRoutine_;
    engine::RoutineHandle firingPose_;
    engine::RoutineHandle superJump_;
    engine::RoutineHandle immortal_;
    engine::RoutineHandle wing_;
    float speedDip_ = 0.f;  // sum of the dips running now
    bool playerDown_ = false;
    bool watchingState_ = false;
    bool continuePending_ = false;
};

}  // namespace game
