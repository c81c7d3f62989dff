#pragma once
// Moves the runner: on its own forward with a slowly growing speed, sideways
// between two limits from the steering input, vertically under a gravity that
// grows with the forward speed; jumps twice before landing, slides under
// obstacles by shrinking the root's capsule, turns the model towards the
// steering and fires while the shoot input is held. The runner is moved by
// setting its position each frame (only while Playing); a ground test each
// physics step (in every state while enabled) ends a jump on landing.
// Sits on the player root; created after RefHolder, which it reads in Awake.
// In the scene's first frame, enabled or not, it clears the 10 nearest ground
// obstacles through the run context.
// Enabling or disabling it switches the whole input map with it.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "game/run/PlayerControls.h"

namespace engine {
class Animator;
class CapsuleCollider;
}  // namespace engine

namespace game {

class RefHolder;

class PlayerMovement : public engine::Component {
public:
    // Tuning and state, in declaration order. Speeds in units per second
    // along +z, angles in degrees.
    float forwardSpeed = 3.f;
    float RealForwardSpeed = 3.f;  // the speed a temporary boost returns to
    float horizonSpeed = 5.f;      // recomputed every frame
    float acceleration = 0.1f;     // growth of both speeds, units/s^2
    float leftLimit = 5.f;         // x stays within [-leftLimit, rightLimit]
    float rightLimit = 5.f;
    float horizonSpeedMultiplier = 0.35f;  // steering speed per unit of forward speed
    float jumpHeight = 3.3f;
    float OGJumpHeight = 3.3f;  // restored after a super jump
    float gravity = -32.f;      // units/s^2
    float gravityForwardScale = 0.05f;  // extra gravity factor per unit of forward speed
    engine::Ref<engine::Transform> groundCheck;
    float groundRadius = 0.4f;
    uint32_t groundLayer = 0;  // layer mask
    bool useWing = false;      // flying: no gravity, no jumps
    engine::Ref<engine::GameObject> modelObject;
    float maxTurnAngle = 42.f;
    float turnAccelMultiplier = 50.f;  // degrees/s per unit of forward speed while steering
    float turnDecelMultiplier = 50.f;  // ... while centring
    engine::Ref<engine::CapsuleCollider> capsuleCollider;
    float slideHeight = 0.1f;
    float slideDuration = 0.75f;  // seconds
    bool isGrounded = false;
    bool isJumping = false;
    float verticalVelocity = 0.f;  // positive upwards
    bool isSliding = false;
    bool isShield = false;
    bool isSuperJump = false;
    bool isShooting = false;
    engine::Ref<engine::Animator> animator;

    // The running slide timer and hold-to-shoot routine; others stop or start them.
    engine::RoutineHandle slideCoroutine;
    engine::RoutineHandle shootCoroutine;

    static constexpr float kTopGrowthSpeed = 50.f;  // no growth above this
    static constexpr float kShotInterval = 0.2f;    // seconds between held shots
    static constexpr int kMaxJumps = 2;
    static constexpr int kSceneStartClear = 10;  // nearest ground obstacles cleared when the scene starts

    void TryJump();
    void StartSlide();
    void stopSlide();
    // Touch steering (the on-screen joystick).
    void SetMoveInput(engine::Vec2 input);
    // Fires one shot at once and every 0.2 s while isShooting holds.
    engine::Routine HoldShoot();
    // Puts a fallen runner 0.5 above the top of `ground`'s collider bounds;
    // only while Playing. `ground` is the safety volume's component.
    void RespawnPlayer(engine::Component* ground);

    int jumpCount() const { return jumpCount_; }
    float currentTurnAngle() const { return currentTurnAngle_; }
    engine::Vec2 moveInput() const { return moveInput_; }
    PlayerControls& controls() { return controls_; }

    // The "Shoot" input's press and release.
    void BeginHoldShoot();
    void EndHoldShoot();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    static engine::Routine HoldShootLoop(engine::Ref<PlayerMovement> self);
    static engine::Routine SlideTimer(engine::Ref<PlayerMovement> self, float seconds);
    void RestoreCapsule();
    void CrossFade(const char* state, float seconds);
    void WireInput();
    void RegisterOperations();
    void UnregisterOperations();

    static constexpr float kSlideCenterY = 0.2f;
    engine::Vec2 moveInput_{0.f};
    bool lastGroundFound_ = false;
    float currentTurnAngle_ = 0.f;
    float originalHeight_ = 2.f;
    engine::Vec3 originalCenter_{0.f};
    engine::Ref<RefHolder> refHolder_;
    PlayerControls controls_;
    int jumpCount_ = 0;
    int maxJumps_ = kMaxJumps;
    bool registered_ = false;
};

}  // namespace game
