/*
 * Moves the missile each frame, settles its contact with the runner, and runs one tutorial shared
 * by all missiles. Update sets the speed from the runner's motion, steps the missile, tests the
 * lock distance and then the tutorial distance. Contact goes through OnTriggerEnter to Explode,
 * which ends in a block or a hit. The tutorial state sits in a function static and so outlives any
 * single missile, while a stored preference remembers that the tutorial was closed.
 */
#include "game/bosses/HomingMissile.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "game/effects/AudioManager.h"
#include "game/effects/ParticlesManager.h"
#include "game/pickups/SkillManager.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"
#include "game/run/WalkableSideKill.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {

// The tutorial is shared by every missile: it opens once and holds one
// listener on the shield button, removed when it closes.
// The state belongs to the scene whose run context was up when it opened: a
// reload while it is open leaves it closed.
struct ShieldTutorialState {
    bool open = false;
    // Id of the listener on button, -1 when there is none. It has meaning only together with that
    // button, so the two are set and cleared as a pair.
    int listener = -1;
    engine::Ref<engine::Button> button;
    engine::Ref<RefHolder> scene;
    // The flag alone would stay true after a reload and keep missiles of the new scene from
    // opening the tutorial.
    bool IsOpen() const { return open && scene; }
};
ShieldTutorialState& Tutorial() {
    static ShieldTutorialState state;
    return state;
}

// Vectors shorter than 0.00001 give zero, so a missile sitting exactly on its target gets no
// direction instead of a division by zero.
engine::Vec3 Unit(const engine::Vec3& v) {
    const float length = glm::length(v);
    return length < 0.00001f ? engine::Vec3(0.f) : v / length;
}

// Null when the context, the runner or its motion component is absent; callers must test the
// result.
PlayerMovement* RunnerMotion() {
    RefHolder* context = RefHolder::Instance();
    engine::GameObject* runner = context ? context->thePlayer.get() : nullptr;
    return runner ? runner->GetComponent<PlayerMovement>() : nullptr;
}

}  // namespace

// Clamping z shortens the vector, so it is normalised again to keep the speed constant. From
// (0,0,0) to (3,0,4) the unit vector is (0.6,0,0.8), the clamp leaves (0.6,0,0), and the result is
// (1,0,0). A target straight along +z gives zero, which means no movement that frame.
engine::Vec3 HomingMissile::SteerDirection(const engine::Vec3& from, const engine::Vec3& to) {
    engine::Vec3 d = Unit(to - from);
    d.z = std::min(d.z, 0.f);
    return Unit(d);
}

bool HomingMissile::TutorialOpen() { return Tutorial().IsOpen(); }

// The default of 1 makes a device with no stored value count as not yet taught.
void HomingMissile::Awake() { ismissiletutorial = engine::Prefs::GetInt(kTutorialKey, 1) == 1; }

void HomingMissile::Start() {
    RefHolder* context = RefHolder::Instance();
    target = context && context->thePlayer ? &context->thePlayer->transform() : nullptr;
    lockedOn = true;
}

void HomingMissile::Update() {
    PlayerMovement* motion = RunnerMotion();
    const float real = motion ? motion->RealForwardSpeed : 0.f;
    // Scales with the runner: at a real speed of 20 a locked missile flies at 32 and an unlocked
    // one at 14. Without a motion component the speed is 0 and the missile stands still.
    speed = real * (lockedOn ? kLockedFactor : kUnlockedFactor);
    const float dt = engine::Time::deltaTime();
    engine::Transform& t = transform();
    if (lockedOn && target) {
        const engine::Vec3 d = SteerDirection(t.position(), target->position());
        t.SetPosition(t.position() + d * speed * dt);
        // Kept every locked frame, because the unlocked branch has no other source for its
        // direction.
        finalDirection = d;
        // Tested after the step, so the slower speed applies from the next frame. Nothing in
        // Update restores the lock.
        if (glm::distance(t.position(), target->position()) <= NoLockDistance) lockedOn = false;
    } else {
        t.SetPosition(t.position() + finalDirection * speed * dt);
    }
    // The shield tutorial, at most once on a device: closing it writes the
    // preference, so missiles made before the close do not open it again.
    if (ismissiletutorial && target && !Tutorial().IsOpen() &&
        glm::distance(t.position(), target->position()) <= kTutorialDistance) {
        // ismissiletutorial was read at creation and may be out of date, so the preference is read
        // again here. Clearing the flag then spares this missile further reads.
        if (engine::Prefs::GetInt(kTutorialKey, 1) == 1)
            OpenShieldTutorial();
        else
            ismissiletutorial = false;
    }
}

void HomingMissile::OpenShieldTutorial() {
    ShieldTutorialState& state = Tutorial();
    UIManager* ui = UIManager::Instance();
    if (ui && ui->shieldTutorial) ui->shieldTutorial->SetActive(true);
    // Stops scaled time until CloseShieldTutorial sets the scale back to 1.
    engine::Time::SetTimeScale(0.f);
    state.open = true;
    state.scene = RefHolder::Instance();
    SkillManager* skills = SkillManager::Instance();
    engine::Button* button = skills ? skills->shieldButton.get() : nullptr;
    state.button = button;
    if (button) {
        // The click is what ends the pause, so the button has to accept it even if it was disabled
        // before.
        button->interactable = true;
        state.listener = button->onClick.AddListener([] { CloseShieldTutorial(); });
    }
}

void HomingMissile::CloseShieldTutorial() {
    ShieldTutorialState& state = Tutorial();
    // A call with no tutorial open must change nothing, or it would reset a time scale that
    // something else had set.
    if (!state.IsOpen()) return;
    state.open = false;
    // Must come before the id and the button are cleared below, since both are needed to find the
    // listener.
    if (state.button && state.listener >= 0) state.button->onClick.RemoveListener(state.listener);
    state.listener = -1;
    state.button.Reset();
    UIManager* ui = UIManager::Instance();
    if (ui && ui->shieldTutorial) ui->shieldTutorial->SetActive(false);
    engine::Prefs::SetInt(kTutorialKey, 0);
    engine::Prefs::Save();
    engine::Time::SetTimeScale(1.f);
    engine::Log::Info("🛡️ จบบทสอนโล่ กลับสู่การเล่นปกติ");
}

void HomingMissile::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    Explode();
}

// Ends the missile against the runner. It tests neither distance nor contact, so any caller that
// finds the runner unshielded deals the hit.
void HomingMissile::Explode() {
    // Hidden at once, so a second contact in the same step does not hit twice.
    if (exploded_) return;
    exploded_ = true;
    PlayerMovement* motion = RunnerMotion();
    const bool shielded = motion && motion->isShield;
    const engine::Vec3 at = transform().position();
    // Hiding is not destroying: the object remains until its creator's timer removes it.
    gameObject().SetActive(false);
    RefHolder* context = RefHolder::Instance();
    AudioManager* audio = AudioManager::Instance();
    ParticlesManager* effects = ParticlesManager::Instance();
    if (shielded) {
        if (audio) audio->PlayBomb();
        engine::Transform* shield = context && context->shield ? &context->shield->transform() : nullptr;
        if (effects)
            effects->PlayEffect("BlockHit", at + engine::Vec3(0.f, kEffectOffset, kEffectOffset),
                                engine::QuatIdentity(), shield);
        // Leaving here is what makes the shield work, as the hit handler is called below.
        return;
    }
    if (context && context->walkableSideKill) context->walkableSideKill->playerHit();
    if (audio) audio->PlayBomb2();
    if (effects) effects->PlayEffect("MagicExplode", at + engine::Vec3(0.f, kEffectOffset, 0.f));
}

}  // namespace game
