/*
 * Turns input into the runner's movement. Update adds up speeds and writes the root's position,
 * while FixedUpdate tests for ground and resets the jump state on landing, so the two share
 * isGrounded and verticalVelocity. Callbacks wired in Awake store the steering or call the jump,
 * slide and shoot methods, and named operations reach several of the same methods. Slides and held
 * fire run as routines whose handles are kept so they can be cut short. RefHolder changes
 * forwardSpeed for boosts and dips and later returns it to a value based on RealForwardSpeed,
 * which is why both speeds grow side by side.
 */
#include "game/run/PlayerMovement.h"

#include "game/pickups/SkillManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/run/GameManager.h"
#include "game/effects/AudioManager.h"
#include "game/run/RefHolder.h"

namespace game {
namespace {

using Json = engine::Operations::Json;

// False without a GameManager, so Update and RespawnPlayer then do nothing.
bool IsPlaying() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->CurrentState() == GameState::Playing;
}

// Steps by at most maxDelta and lands exactly on the target instead of swinging around it: towards
// 42 with a step of 2.5, 10 becomes 12.5 and 41 becomes 42.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

void PlayerMovement::Awake() {
    // Both speeds start equal and Update grows them by the same step, so a boost can end at a
    // speed that kept growing meanwhile.
    RealForwardSpeed = forwardSpeed;
    refHolder_ = RefHolder::Instance();
    if (!refHolder_) engine::Log::Error("PlayerMovement: no RefHolder in the scene; it must be created first");

    // Update sets the position itself; a simulated body with its own gravity would compete with
    // it.
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetUseGravity(false);
        body->SetIsKinematic(true);
    }
    // The standing shape is saved here, before a slide can shrink it; RestoreCapsule returns to
    // these values.
    capsuleCollider = GetComponent<engine::CapsuleCollider>();
    if (capsuleCollider) {
        originalHeight_ = capsuleCollider->height();
        originalCenter_ = capsuleCollider->center();
    }
    // Picks up a model that RefHolder has already created; on a later swap RefHolder::ChangeModel
    // writes these two fields itself.
    if (refHolder_ && refHolder_->playerModel) {
        modelObject = refHolder_->playerModel;
        animator = modelObject->GetComponentInChildren<engine::Animator>(true);
    }

    std::string error;
    // A failed build is logged and setup goes on; WireInput skips actions that are null.
    if (!controls_.Build(&error)) engine::Log::Error("PlayerMovement: input map not built: " + error);
    WireInput();
    RegisterOperations();

    // The scene-start clear must not wait for Start: PlayerState switches this
    // component off in its own Start, and when that comes first, this Start
    // waits until the first Play, where the clear would blow up the obstacles
    // ahead. A delayed call fires in the scene's first frame, after every
    // Start, whatever their order and whether or not this component is on.
    // The ground pool is still empty then.
    engine::Invoke(*this, "SceneStartClear", 0.f, [self = engine::Ref<PlayerMovement>(this)] {
        // The call runs later than Awake, so the component is checked again before use.
        if (self && self->refHolder_) self->refHolder_->ClearClosestObstacles(kSceneStartClear);
    });
}

void PlayerMovement::OnEnable() { controls_.Enable(); }

void PlayerMovement::OnDisable() { controls_.Disable(); }

void PlayerMovement::OnDestroy() {
    controls_.Disable();
    // The operations hold a bare pointer to this component and must be gone before it is.
    UnregisterOperations();
}

void PlayerMovement::Update() {
    if (!IsPlaying()) return;
    const float dt = engine::Time::deltaTime();

    // Gravity gets stronger with forward speed: at speed 3 the factor is 3 * 0.05 + 1 = 1.15, so
    // -32 acts as -36.8. On the ground or in flight the vertical speed is left as it is.
    if (!isGrounded && !useWing) verticalVelocity += gravity * (forwardSpeed * gravityForwardScale + 1.f) * dt;

    // The limit is tested before the step, so growth can end slightly above 50. A boost above 50
    // pauses the growth of both speeds while it lasts.
    if (forwardSpeed <= kTopGrowthSpeed) {
        forwardSpeed += acceleration * dt;
        RealForwardSpeed += acceleration * dt;
    }
    horizonSpeed = forwardSpeed * horizonSpeedMultiplier;

    engine::Transform& t = transform();
    engine::Vec3 p = t.position();
    // std::clamp needs -leftLimit to be no greater than rightLimit. With the defaults x stays
    // between -5 and 5.
    p.x = std::clamp(p.x + horizonSpeed * moveInput_.x * dt, -leftLimit, rightLimit);
    p.y += verticalVelocity * dt;
    p.z += forwardSpeed * dt;

    // The turn rate follows the forward speed: at speed 3 it is 150 degrees a second, so the full
    // 42 degrees take 0.28 s. With no steering the target is 0 and the angle runs back to centre.
    const float rate = moveInput_.x == 0.f ? turnDecelMultiplier : turnAccelMultiplier;
    currentTurnAngle_ = MoveTowards(currentTurnAngle_, moveInput_.x * maxTurnAngle, forwardSpeed * rate * dt);
    if (modelObject) {
        engine::Transform& model = modelObject->transform();
        const engine::Quat turn = engine::QuatFromEuler(engine::Vec3(0.f, currentTurnAngle_, 0.f));
        // Smooths the turn by closing a share of the remaining gap each frame, about a sixth at 60
        // frames a second. The cap at 1 stops frames longer than 0.1 s from overshooting.
        model.SetLocalRotation(glm::slerp(model.localRotation(), turn, std::min(1.f, 10.f * dt)));
    }

    if (p.y < 0.f) {
        // Held at 0 while the vertical speed keeps growing downwards until the ground test finds ground.
        engine::Log::Info("Player fell off the map; holding at y = 0");
        p.y = 0.f;
    }
    t.SetPosition(p);
}

// A landing is the change from no ground to ground, so the old value is read before the test
// overwrites it. Landing gives back both jumps. Running off an edge leaves jumpCount_ at 0, so two
// jumps are still available in the air.
void PlayerMovement::FixedUpdate() {
    const bool wasGrounded = isGrounded;
    const engine::Vec3 center = groundCheck ? groundCheck->position() : transform().position();
    isGrounded = engine::Physics::CheckSphere(center, groundRadius, groundLayer);
    lastGroundFound_ = isGrounded;
    // Touching ground while still rising is no landing.
    if (!wasGrounded && isGrounded && verticalVelocity <= 0.f) {
        isJumping = false;
        verticalVelocity = 0.f;
        jumpCount_ = 0;
    }
}

// Needs no ground contact: jumpCount_ alone limits the jumps. The take-off speed is the one that
// reaches jumpHeight under plain gravity, sqrt(2 * 32 * 3.3) = 14.5. Update's stronger gravity
// lowers the real peak, at speed 3 to about 3.3 / 1.15 = 2.87. The floor at 0 keeps the root
// defined when the height is negative.
void PlayerMovement::TryJump() {
    if (useWing || jumpCount_ >= maxJumps_) return;
    if (isSuperJump) {
        if (auto* audio = AudioManager::Instance()) audio->PlayPickUpItem();
    } else if (refHolder_ && !refHolder_->jumpSounds.empty()) {
        if (auto* audio = AudioManager::Instance()) audio->RandomPlayJumpSound();
    }
    isJumping = true;
    // A second jump replaces the vertical speed, it does not add to it.
    verticalVelocity = std::sqrt(std::max(0.f, -2.f * gravity * jumpHeight));
    CrossFade("Jump", 0.1f);
    ++jumpCount_;
}

// Reached from the Slide action and from steering downwards; a request during a slide is ignored
// and does not lengthen it.
void PlayerMovement::StartSlide() {
    if (!isGrounded || isSliding) return;
    isSliding = true;
    if (capsuleCollider) {
        capsuleCollider->SetHeight(slideHeight);
        capsuleCollider->SetCenter(engine::Vec3(0.f, kSlideCenterY, 0.f));
    }
    CrossFade("RunSlide", 0.2f);
    if (auto* audio = AudioManager::Instance()) audio->PlaySlide();
    // The handle lets stopSlide end the slide early, as RefHolder does when a flight begins.
    slideCoroutine = engine::StartRoutine(*this, SlideTimer(this, slideDuration));
}

// Ends a slide without the fade to "Run" that SlideTimer makes, so the caller can choose the next
// pose.
void PlayerMovement::stopSlide() {
    engine::StopRoutine(slideCoroutine);
    RestoreCapsule();
    isSliding = false;
}

void PlayerMovement::RestoreCapsule() {
    if (!capsuleCollider) return;
    capsuleCollider->SetHeight(originalHeight_);
    capsuleCollider->SetCenter(originalCenter_);
}

// Static with a Ref, because the component may be destroyed during the wait; the check after it
// guards the lines below.
engine::Routine PlayerMovement::SlideTimer(engine::Ref<PlayerMovement> self, float seconds) {
    co_await engine::Seconds{seconds};
    if (!self) co_return;
    self->RestoreCapsule();
    self->isSliding = false;
    self->CrossFade("Run", 0.1f);
}

// Writes the same field as the Move action, so the latest writer wins. Unlike that action, a
// downward value starts no slide here.
void PlayerMovement::SetMoveInput(engine::Vec2 input) { moveInput_ = input; }

engine::Routine PlayerMovement::HoldShoot() { return HoldShootLoop(this); }

// The shot comes before the wait, so a short press still fires once.
engine::Routine PlayerMovement::HoldShootLoop(engine::Ref<PlayerMovement> self) {
    while (self && self->isShooting) {
        if (RefHolder* context = RefHolder::Instance()) context->passiveShoot();
        co_await engine::Seconds{kShotInterval};
    }
}

// A second loop would double the rate of fire, hence the guard. The flag is set first because the
// loop tests it before its first shot.
void PlayerMovement::BeginHoldShoot() {
    if (isShooting) return;
    isShooting = true;
    shootCoroutine = engine::StartRoutine(*this, HoldShoot());
}

// Clearing the flag alone is not enough: on a release and new press within 0.2 s, the old loop
// would wake, find the flag set again and fire beside the new one.
void PlayerMovement::EndHoldShoot() {
    isShooting = false;
    engine::StopRoutine(shootCoroutine);
}

void PlayerMovement::RespawnPlayer(engine::Component* ground) {
    if (!IsPlaying()) return;
    engine::Collider* volume = ground ? ground->GetComponent<engine::Collider>() : nullptr;
    if (!volume) {
        engine::Log::Warning(ground ? "RespawnPlayer: the ground volume " + ground->name() + " has no collider"
                                    : std::string("RespawnPlayer: no ground volume"));
        return;
    }
    const engine::Bounds b = volume->bounds();
    engine::Vec3 p = transform().position();
    // With a collider centred at y 1 and a half height of 0.5 the runner is put at 2. Its x and z
    // stay.
    p.y = b.center.y + b.extents.y + 0.5f;
    transform().SetPosition(p);
    // Without this the speed gathered in the fall would carry on in the next Update. jumpCount_ is
    // left for the landing to reset.
    verticalVelocity = 0.f;
    isJumping = false;
    engine::Log::Info("Player respawned on top of " + ground->name());
}

void PlayerMovement::CrossFade(const char* state, float seconds) {
    if (animator) animator->CrossFadeInFixedTime(state, seconds);
}

void PlayerMovement::WireInput() {
    using Ctx = engine::InputAction::CallbackContext;
    engine::Ref<PlayerMovement> self(this);
    // Adds a handler to one phase of an action. The handler keeps a Ref and resolves it at each
    // event, so an event after the component's end does nothing.
    auto on = [self](engine::InputAction* action, engine::InputAction::Callback& phase, auto fn) {
        if (!action) return;
        phase.Add([self, fn](Ctx& ctx) {
            if (PlayerMovement* pm = self.get()) fn(*pm, ctx);
        });
    };
    PlayerControls& c = controls_;
    if (c.Move) {
        on(c.Move, c.Move->performed, [](PlayerMovement& pm, Ctx& ctx) {
            pm.moveInput_ = ctx.ReadValue<engine::Vec2>();
            // Pulling down more than halfway also slides: -0.6 starts one, -0.4 does not.
            if (pm.moveInput_.y < -0.5f) pm.StartSlide();
        });
        // Without the reset the runner would keep drifting with the last steering value.
        on(c.Move, c.Move->canceled, [](PlayerMovement& pm, Ctx&) { pm.moveInput_ = engine::Vec2(0.f); });
    }
    if (c.Jump)
        on(c.Jump, c.Jump->performed, [](PlayerMovement& pm, Ctx&) {
            if (pm.jumpCount_ < pm.maxJumps_) pm.TryJump();
        });
    if (c.Slide) on(c.Slide, c.Slide->performed, [](PlayerMovement& pm, Ctx&) { pm.StartSlide(); });
    if (c.Shoot) {
        on(c.Shoot, c.Shoot->started, [](PlayerMovement& pm, Ctx&) { pm.BeginHoldShoot(); });
        on(c.Shoot, c.Shoot->canceled, [](PlayerMovement& pm, Ctx&) { pm.EndHoldShoot(); });
    }
    // Binds an action to a SkillManager method. The manager is looked up at each press, so it need
    // not exist yet when the input is wired.
    auto skill = [&](engine::InputAction* action, void (SkillManager::*operation)()) {
        if (action)
            on(action, action->performed, [operation](PlayerMovement&, Ctx&) {
                if (SkillManager* skills = SkillManager::Instance()) (skills->*operation)();
            });
    };
    skill(c.Shield, &SkillManager::passiveShield);
    skill(c.RunX2, &SkillManager::passiveRun);
    skill(c.Skill1, &SkillManager::skillWings);
    skill(c.Skill2, &SkillManager::skillImmortal);
    skill(c.Skill3, &SkillManager::skillTNT);
    skill(c.Skill4, &SkillManager::skillHeart);
    if (c.Pause)
        on(c.Pause, c.Pause->performed, [](PlayerMovement&, Ctx&) {
            if (GameManager* gm = GameManager::Instance()) gm->TogglePause();
        });
}

void PlayerMovement::RegisterOperations() {
    registered_ = true;
    // Wraps a method without arguments as an operation that refuses a call carrying any.
    auto noArgs = [this](void (PlayerMovement::*method)()) {
        return [this, method](const Json& args, std::string* err) {
            if (!engine::ArgCount(args, 0, err)) return false;
            (this->*method)();
            return true;
        };
    };
    engine::Operations::Register("PlayerMovement.TryJump", noArgs(&PlayerMovement::TryJump));
    engine::Operations::Register("PlayerMovement.StartSlide", noArgs(&PlayerMovement::StartSlide));
    engine::Operations::Register("PlayerMovement.SetMoveInput", [this](const Json& args, std::string* err) {
        if (!engine::ArgCount(args, 2, err)) return false;
        auto x = engine::ArgFloat(args, 0, err);
        if (!x) return false;
        auto y = engine::ArgFloat(args, 1, err);
        if (!y) return false;
        SetMoveInput(engine::Vec2(*x, *y));
        return true;
    });
    // By the name of the safety volume's object.
    engine::Operations::Register("PlayerMovement.RespawnPlayer", [this](const Json& args, std::string* err) {
        if (!engine::ArgCount(args, 1, err)) return false;
        auto name = engine::ArgString(args, 0, err);
        if (!name) return false;
        engine::GameObject* volume = engine::World::current().Find(*name);
        if (!volume) {
            if (err) *err = "PlayerMovement.RespawnPlayer: no active object named " + *name;
            return false;
        }
        engine::Component* collider = volume->GetComponent<engine::Collider>();
        // Without a collider the transform is passed instead, so that RespawnPlayer can name the
        // object in its warning.
        RespawnPlayer(collider ? collider : &volume->transform());
        return true;
    });
    engine::Operations::RegisterSection("player", [this] {
        const engine::Vec3 p = transform().position();
        return Json{
            {"position", Json::array({p.x, p.y, p.z})},
            {"forwardSpeed", forwardSpeed},
            {"RealForwardSpeed", RealForwardSpeed},
            {"horizonSpeed", horizonSpeed},
            {"jumpHeight", jumpHeight},
            {"OGJumpHeight", OGJumpHeight},
            {"isGrounded", isGrounded},
            {"isJumping", isJumping},
            {"isSliding", isSliding},
            {"useWing", useWing},
            {"isShield", isShield},
            {"isSuperJump", isSuperJump},
            {"isShooting", isShooting},
            {"verticalVelocity", verticalVelocity},
            {"gravity", gravity},
            {"jumpCount", jumpCount_},
            {"enabled", enabled()},
        };
    });
}

// The names must match those in RegisterOperations; one left out would keep a handler pointing at
// a destroyed component.
void PlayerMovement::UnregisterOperations() {
    if (!registered_) return;
    for (const char* name : {"PlayerMovement.TryJump", "PlayerMovement.StartSlide", "PlayerMovement.SetMoveInput",
                             "PlayerMovement.RespawnPlayer"})
        engine::Operations::Unregister(name);
    engine::Operations::UnregisterSection("player");
}

}  // namespace game
