/*
 * Holds the run's shared references and acts on them: it swaps the character model, sets up the
 * run's statistics, fires shots, runs the timed effects and takes the run from a crash to a
 * continue. Effects are routines hosted here; those that can be restarted keep a handle, which is
 * stopped before the next start. Boosts, dips and flights all write PlayerMovement::forwardSpeed,
 * and RealForwardSpeed with speedDip_ gives the speed to return to. handleCharactersSkills sets
 * the statistics and handleClothStat adds to them, so they must run in that order. From
 * MarkPlayerDown until OnRespawn, playerDown_ keeps resumes and delayed steps from bringing the
 * runner back.
 */
#include "game/run/RefHolder.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/effects/AudioManager.h"
#include "game/effects/ParticlesManager.h"
#include "game/profile/PlayerData.h"
#include "game/run/GameManager.h"
#include "game/run/CharacterTables.h"
#include "game/run/WalkableSideKill.h"
#include "game/track/FlyingObstacles.h"
#include "game/track/ObstacleReuser.h"
#include "game/track/RunningObstacle.h"
#include "game/run/FollowCamera.h"
#include "game/pickups/CollectableRotate.h"
#include "game/pickups/SkillManager.h"
#include "game/pickups/TNTItem.h"
#include "engine/ui/Button.h"
#include "game/outfit/BagSwitcher.h"
#include "game/profile/ItemData.h"
#include "game/run/PlayerInfo.h"
#include "game/run/PlayerMovement.h"
#include "engine/render/Renderer.h"
#include "game/effects/AudioManager.h"
#include "game/run/GunFxManager.h"
#include "game/ui/UIManager.h"

namespace game {

engine::SingleInstance<RefHolder> RefHolder::instance_;
bool RefHolder::isImmortal = false;

void RefHolder::Awake() {
    bulletColor = engine::Color::red();
    engine::Application::SetTargetFrameRate(kTargetFrameRate);
    // A second context stops here with registered_ still false, so its OnDestroy leaves the first
    // one's registrations alone.
    if (!instance_.Claim(*this)) return;
    // The flag is static and outlives a scene reload, while the routine that would clear it does
    // not have to; without this a new run could start immortal.
    isImmortal = false;

    characterDict.clear();
    for (const auto& entry : characterList) {
        // The first entry with a name wins; later ones are reported and skipped.
        if (characterDict.count(entry.characterName)) {
            engine::Log::Warning("Duplicate character name: " + entry.characterName);
            continue;
        }
        characterDict.emplace(entry.characterName, entry.characterObject);
    }
    RegisterOperations();
    // Needs the dictionary filled above. The default character is used when no choice is stored.
    ChangeModel(engine::Prefs::GetString("CurrentCharacter", CharacterTables::kDefaultCharacter));
}

void RefHolder::OnDestroy() {
    // Set only by the instance that claimed the slot, so a rejected duplicate releases and
    // unregisters nothing.
    if (!registered_) return;
    StopWatchingState();
    UnregisterOperations();
    instance_.Release(*this);
}

// Null for an unknown name; ChangeModel relies on that to keep the current model.
engine::PrefabPtr RefHolder::GetCharacter(std::string_view name) const {
    auto it = characterDict.find(name);
    return it == characterDict.end() ? nullptr : it->second;
}

// The prefab is looked up before the old model is destroyed, so an unknown name changes nothing.
// The player's movement, the camera and the side-kill component each keep a reference into the
// model, and all of them are pointed at the new one here.
void RefHolder::ChangeModel(const std::string& name) {
    engine::PrefabPtr model = GetCharacter(name);
    if (!model) {
        engine::Log::Warning("Character not found: " + name);
        return;
    }
    if (playerModel) engine::Destroy(playerModel.get());

    engine::GameObject* instance = engine::Instantiate(model, engine::Vec3(0.f, -0.2f, 0.f), engine::QuatIdentity(),
                                                       characterParent.get(), false);
    playerModel = instance;
    if (!instance) return;
    // Effects ride on the model while they play (the warp's, the pickups').
    constexpr int kEffectsOnModel = 8;
    instance->transform().ReserveChildren(instance->transform().childCount() + kEffectsOnModel);

    const float factor = CharacterTables::ModelScale(name);
    // The standing height in the menu depends on the character, so the player root moves along
    // with each swap.
    handleMainMenuPos(name);
    instance->transform().SetLocalScale(engine::Vec3(factor));

    auto* animator = instance->GetComponentInChildren<engine::Animator>(true);
    if (thePlayer) {
        if (auto* movement = thePlayer->GetComponent<PlayerMovement>()) {
            movement->animator = animator;
            movement->modelObject = instance;
        }
    }
    if (mainCam) {
        if (auto* follow = mainCam->GetComponent<FollowCamera>())
            follow->playerMesh = instance->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    }
    if (walkableSideKill) walkableSideKill->playerAnimation = instance;
}

// Sets x and z to 0 as well. A character without a menu height leaves the player where it is.
void RefHolder::handleMainMenuPos(std::string_view name) {
    auto y = CharacterTables::MenuHeight(name);
    if (!y || !thePlayer) return;
    thePlayer->transform().SetPosition(engine::Vec3(0.f, *y, 0.f));
}

// Assigns the numbers instead of adding, so it wipes lost lives, spent bullets and clothing
// bonuses. A character without an entry in the table keeps the current numbers, but the health bar
// and animator are still refreshed.
void RefHolder::handleCharactersSkills() {
    PlayerInfo* info = thePlayer ? thePlayer->GetComponent<PlayerInfo>() : nullptr;
    if (!info) {
        engine::Log::Error("RefHolder.handleCharactersSkills: the player has no PlayerInfo");
        return;
    }
    engine::Log::Info("HANDLE :" + info->currentCharacter);
    if (const CharacterBaseStats* stats = CharacterTables::FindBaseStats(info->currentCharacter)) {
        info->maxLife = stats->lives;
        info->life = stats->lives;
        if (auto* movement = thePlayer->GetComponent<PlayerMovement>()) {
            // Speed and jump height are written in pairs, because a boost returns to
            // RealForwardSpeed and a super jump to OGJumpHeight; a stale second value would show
            // up when the effect ends.
            movement->forwardSpeed = stats->speed;
            movement->RealForwardSpeed = stats->speed;
            movement->jumpHeight = stats->jump;
            movement->OGJumpHeight = stats->jump;
        }
        info->bullets = stats->bullets;
        info->maxBullets = stats->bullets;
        info->damage = stats->damage;
        info->critical = stats->critical;
        info->dodge = stats->dodge;
        info->runX2Duration = CharacterTables::kRunX2Duration;
        info->shieldDuration = stats->shieldDuration;
    }
    info->UpdateHealthUI();
    info->UpdateAnimator();
}

// Adds to the current numbers, so a second call without handleCharactersSkills in between would
// count every worn item twice.
void RefHolder::handleClothStat() {
    // Every slot the bag records counts, even one whose object went with a
    // replaced model: the item is the slot's saved id.
    BagSwitcher* bag = BagSwitcher::Instance();
    ItemData* catalog = ItemData::Instance();
    if (!bag || !catalog) return;
    bag->currentClothes.ForEach([&](const std::string& slot, engine::GameObject*) {
        const ItemInfo* info = catalog->GetItemInfo(BagSwitcher::EquippedId(slot));
        // An id the catalogue does not know adds nothing, and the other slots still count.
        if (!info) return;
        ApplyClothStat({info->heart, info->jump, info->shield, info->damage, info->bullet, info->speed,
                        info->critical, info->dodge});
    });
}

// Adds one item. Values with a current and a base or maximum part get the same amount on both, so
// a full runner stays full: 5 of 5 lives and a heart bonus of 2 give 7 of 7.
void RefHolder::ApplyClothStat(const ClothStat& item) {
    PlayerInfo* info = thePlayer ? thePlayer->GetComponent<PlayerInfo>() : nullptr;
    PlayerMovement* movement = thePlayer ? thePlayer->GetComponent<PlayerMovement>() : nullptr;
    if (movement) {
        movement->jumpHeight += static_cast<float>(item.jump);
        movement->OGJumpHeight += static_cast<float>(item.jump);
    }
    if (info) {
        info->shieldDuration += item.shield;
        info->maxLife += item.heart;
        info->life += item.heart;
        info->bullets += item.bullet;
        info->maxBullets += item.bullet;
        info->damage += item.damage;
    }
    if (movement) {
        movement->forwardSpeed += static_cast<float>(item.speed);
        movement->RealForwardSpeed += static_cast<float>(item.speed);
        // Items can slow the runner, so the speed has a floor. It is applied after each item and
        // not to the sum: from 1 above the floor, -3 and then +2 ends 2 above it, while +2 and
        // then -3 ends on it.
        if (movement->forwardSpeed <= kClothSpeedFloor) {
            movement->forwardSpeed = kClothSpeedFloor;
            movement->RealForwardSpeed = kClothSpeedFloor;
        }
    }
    if (info) {
        info->critical += static_cast<float>(item.critical);
        info->dodge += static_cast<float>(item.dodge);
    }
}

void RefHolder::RegisterOperations() {
    using engine::Operations;
    registered_ = true;
    // The handlers hold a Ref and test it on each call, so a call without a live context reports
    // an error instead of touching a destroyed object.
    engine::Ref<RefHolder> self(this);
    Operations::Register("RefHolder.ChangeModel", [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 1, err)) return false;
        auto name = engine::ArgString(args, 0, err);
        if (!name) return false;
        if (!self) {
            if (err) *err = "RefHolder.ChangeModel: no run context";
            return false;
        }
        self->ChangeModel(*name);
        return true;
    });
    Operations::Register("RefHolder.handleCharactersSkills", [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        if (!self) {
            if (err) *err = "RefHolder.handleCharactersSkills: no run context";
            return false;
        }
        self->handleCharactersSkills();
        return true;
    });
    Operations::Register("RefHolder.handleClothStat", [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        if (!self) {
            if (err) *err = "RefHolder.handleClothStat: no run context";
            return false;
        }
        self->handleClothStat();
        return true;
    });
    Operations::RegisterSection("refHolder", [self]() -> Operations::Json {
        // Without a context the section is an empty object, so readers must not count on its keys.
        if (!self) return Operations::Json::object();
        Operations::Json characters = Operations::Json::array();
        for (const auto& [name, prefab] : self->characterDict) characters.push_back(name);
        const engine::Color& c = self->bulletColor;
        return {{"RespawnAmount", self->RespawnAmount},
                {"isImmortal", RefHolder::isImmortal},
                {"playerModel", self->playerModel ? self->playerModel->name() : std::string()},
                {"bulletColor", {c.r, c.g, c.b, c.a}},
                {"characterDict", characters},
                {"effects",
                 {{"speedBoost", self->speedBoost_.running()},
                  {"doubleSpeed", self->doubleSpeed_.running()},
                  {"shield", self->shieldRoutine_.running()},
                  {"firingPose", self->firingPose_.running()},
                  {"superJump", self->superJump_.running()},
                  {"immortal", self->immortal_.running()},
                  {"wing", self->wing_.running()}}},
                {"speedDip", self->speedDip_}};
    });
    RegisterEffectOperations();
    RegisterShootOperations();
}

void RefHolder::UnregisterOperations() {
    using engine::Operations;
    registered_ = false;
    Operations::Unregister("RefHolder.ChangeModel");
    Operations::Unregister("RefHolder.handleCharactersSkills");
    Operations::Unregister("RefHolder.handleClothStat");
    Operations::UnregisterSection("refHolder");
    UnregisterEffectOperations();
    UnregisterShootOperations();
}

// ---- Shooting ----

namespace {
// From shootOrigin, along the world axes: ahead of the runner and by its gun hand.
const engine::Vec3 kShotOffset(0.5f, 0.9f, 2.f);
}  // namespace

// Fires one shot. The checks come in order of cost to the player: an empty magazine gives only the
// sound, a missing template or origin gives the pose and an error, and a bullet is spent only when
// the shot exists.
void RefHolder::passiveShoot() {
    PlayerInfo* info = thePlayer ? thePlayer->GetComponent<PlayerInfo>() : nullptr;
    if (!info) {
        engine::Log::Error("RefHolder.passiveShoot: the player has no PlayerInfo");
        return;
    }
    if (info->bullets <= 0) {
        if (AudioManager* audio = AudioManager::Instance()) audio->PlayOutOfAmmo();
        return;
    }
    StartFiringPose();
    if (!bulletTemplate || !shootOrigin) {
        // Nothing is spent for a shot that cannot be made.
        engine::Log::Error("RefHolder.passiveShoot: no shot template or shoot origin");
        return;
    }
    // The offset is added without the origin's rotation: from (0, 0, 10) the shot starts at (0.5,
    // 0.9, 12). The rotation only sets which way the shot faces.
    engine::GameObject* shot = engine::Instantiate(bulletTemplate, shootOrigin->position() + kShotOffset,
                                                   shootOrigin->rotation());
    if (!shot) return;
    if (auto* renderer = shot->GetComponent<engine::Renderer>()) {
        // thePlayer needs no test here, since info was read from it above.
        PlayerMovement* movement = thePlayer->GetComponent<PlayerMovement>();
        // A copy: tinting the scene's flight material itself would recolour its other users.
        if (movement && movement->useWing && bulletMaterial) renderer->SetMaterial(bulletMaterial->Clone());
        renderer->material()->SetColor(bulletColor);
    }
    // Counted down only after the shot was created, and before the display is told, so that it
    // shows the new number.
    info->bullets -= 1;
    if (UIManager* shell = UIManager::Instance()) shell->updateBullets(info->bullets, info->maxBullets);
    if (gunFxManager) gunFxManager->playShootFx();
    // Limits the life of a shot that hits nothing, so that misses do not pile up during a run.
    engine::Destroy(shot, kShotLifetime);
}

void RefHolder::RegisterShootOperations() {
    using engine::Operations;
    engine::Ref<RefHolder> self(this);
    Operations::Register("RefHolder.passiveShoot", [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        if (!self) {
            if (err) *err = "RefHolder.passiveShoot: no run context";
            return false;
        }
        self->passiveShoot();
        return true;
    });
}

void RefHolder::UnregisterShootOperations() { engine::Operations::Unregister("RefHolder.passiveShoot"); }

// ---- timed effects ----

namespace {

// Null when the object is missing or has no animator; the callers test for it, and EaseLayer
// accepts it and ends at once.
engine::Animator* AnimatorOf(const engine::Ref<engine::GameObject>& object) {
    return object ? object->GetComponentInChildren<engine::Animator>(true) : nullptr;
}

// False without a camera or FollowCamera, so effects then behave as in third person.
bool FirstPerson(const RefHolder& context) {
    FollowCamera* follow = context.mainCam ? context.mainCam->GetComponent<FollowCamera>() : nullptr;
    return follow && follow->isFirstPerson;
}

// Leaves the camera's follow speed alone in first person.
void SetSmoothSpeed(const RefHolder& context, float speed) {
    if (FirstPerson(context)) return;
    if (FollowCamera* follow = context.mainCam ? context.mainCam->GetComponent<FollowCamera>() : nullptr)
        follow->smoothSpeed = speed;
}

// The wing skill's button: locked during a flight, unlocked at the landing
// while wings remain.
void SetWingButton(bool interactable) {
    if (SkillManager* skills = SkillManager::Instance(); skills && skills->wingButton)
        skills->wingButton->interactable = interactable;
}

// Reads the position afresh and changes only y, so a flight can steer the height while
// PlayerMovement goes on moving the runner forward and sideways.
void SetPlayerY(const RefHolder& context, float y) {
    if (!context.thePlayer) return;
    engine::Transform& t = context.thePlayer->transform();
    engine::Vec3 p = t.position();
    p.y = y;
    t.SetPosition(p);
}

// Moves one animator layer's weight to `target` along a straight line over
// `duration`; the first step is taken in the frame it starts.
engine::Routine EaseLayer(engine::Ref<engine::Animator> animator, int layer, float target, float duration) {
    if (!animator) co_return;
    // The ease sets out from the current weight, so one that starts halfway through another does
    // not jump.
    const float start = animator->GetLayerWeight(layer);
    float t = 0.f;
    while (t < duration) {
        if (!animator) co_return;
        // From 0.2 to 1 over 0.5 s, the weight after 0.25 s is 0.2 + 0.5 * 0.8 = 0.6.
        animator->SetLayerWeight(layer, start + std::min(1.f, t / duration) * (target - start));
        t += engine::Time::deltaTime();
        // Leaves without waiting another frame once the time is up; the exact target is set below.
        if (t >= duration) break;
        co_await engine::NextFrame();
    }
    // Also covers a duration of 0 or less, where the loop does not run and the weight goes
    // straight to the target.
    if (animator) animator->SetLayerWeight(layer, target);
}

// The renderers are the runner's, listed again at each start (a blink
// started over another one lists the same runner).
}  // namespace

// Toggles the renderers once per step, starting with hidden. Time is counted in steps, so a
// duration of 2.5 steps gives three toggles.
engine::Routine RefHolder::BlinkRoutine(engine::Ref<RefHolder> self, float duration) {
    bool visible = true;
    float elapsed = 0.f;
    while (elapsed < duration) {
        visible = !visible;
        // A renderer may have gone with a replaced model during the blink, hence the test of each
        // entry.
        for (auto& r : self->blinkRenderers_)
            if (r) r->SetEnabled(visible);
        co_await engine::Seconds(RefHolder::kBlinkStep);
        if (!self) co_return;
        elapsed += RefHolder::kBlinkStep;
    }
    // An odd number of toggles ends hidden, so the renderers are switched on whatever the last
    // state was.
    for (auto& r : self->blinkRenderers_)
        if (r) r->SetEnabled(true);
}

namespace {

// The player is tested after the wait, not before: a crash during the delay must keep its collider
// off.
engine::Routine EnableColliderLater(engine::Ref<RefHolder> self, float delay) {
    co_await engine::Seconds(delay);
    if (!self || !self->thePlayer || self->isPlayerDown()) co_return;
    if (auto* capsule = self->thePlayer->GetComponentInChildren<engine::CapsuleCollider>(true))
        capsule->SetEnabled(true);
}

// Touches nothing but a static flag, so it needs no check that the context still lives. It only
// ends the magnet; the flag has to be set by the caller.
engine::Routine MagnetTimer() {
    co_await engine::Seconds(RefHolder::kMagnetSeconds);
    CollectableRotate::MagnetEnable = false;
}

}  // namespace

PlayerMovement* RefHolder::Movement() const {
    return thePlayer ? thePlayer->GetComponent<PlayerMovement>() : nullptr;
}

// The speed to return to when a boost or flight ends. A running dip is still taken off, because
// its own routine adds it back later: with RealForwardSpeed 10 and a dip of 2 the runner gets 8,
// and 10 once the dip is over.
float RefHolder::BaseForwardSpeed(const PlayerMovement& movement) const {
    return movement.RealForwardSpeed - speedDip_;
}

engine::RoutineHandle RefHolder::StartHostedRoutine(engine::Routine routine) {
    return engine::StartRoutine(*this, std::move(routine));
}

// The copy is a child of the model, so it moves with the runner and goes when the model is
// replaced. The offset is added in world axes to the model's position. Without a template or a
// model nothing is spawned.
void RefHolder::SpawnEffect(const char* key, engine::Vec3 offset, float lifetime) {
    ParticlesManager* effects = ParticlesManager::Instance();
    engine::PrefabPtr effect = effects ? effects->GetEffectTemplate(key) : nullptr;
    if (!effect || !playerModel) return;
    engine::Transform& model = playerModel->transform();
    engine::GameObject* copy = engine::Instantiate(effect, model.position() + offset, engine::QuatIdentity(), &model);
    if (copy) engine::Destroy(copy, lifetime);
}

// Makes the runner immortal for the duration and blinks the model as a sign of it. In first person
// the blink is left out, but the immortality still applies.
void RefHolder::StartImmortalBlink(float duration) {
    if (!FirstPerson(*this) && thePlayer) {
        thePlayer->GetComponentsInChildren(blinkFound_);
        blinkRenderers_.assign(blinkFound_.begin(), blinkFound_.end());
        StartHostedRoutine(BlinkRoutine(engine::Ref<RefHolder>(this), duration));
    }
    // The old timer must be stopped, or its end would cut the new period short: 5 s started at 0
    // and again at 3 have to last until 8, not 5.
    engine::StopRoutine(immortal_);
    immortal_ = StartHostedRoutine(ImmortalRoutine(duration));
}

// After the wait it writes only the static flag and no member, so it needs no Ref to this object.
engine::Routine RefHolder::ImmortalRoutine(float duration) {
    isImmortal = true;
    co_await engine::Seconds(duration);
    isImmortal = false;
}

// boostedSpeed is the speed to run at, not an amount to add. This boost has its own handle, so it
// replaces an earlier one of its kind but leaves the timer of passiveBoost running.
void RefHolder::BoostForwardSpeed(float boostedSpeed, float duration) {
    PlayerMovement* movement = Movement();
    if (movement && movement->useWing && isImmortal) engine::Log::Info("Wing and star");
    StartBoost(speedBoost_, boostedSpeed, duration);
}

void RefHolder::passiveBoost() {
    if (auto* audio = AudioManager::Instance()) audio->PlaySpeed();
    PlayerMovement* movement = Movement();
    PlayerInfo* info = thePlayer ? thePlayer->GetComponent<PlayerInfo>() : nullptr;
    if (!movement || !info) return;
    // Doubles the base speed and not the current one, so boosts do not multiply: with a base of 6
    // and a boosted speed of 15, the result is 12, not 30.
    StartBoost(doubleSpeed_, 2.f * movement->RealForwardSpeed, static_cast<float>(info->runX2Duration));
}

// Stops the previous boost of this handle first; otherwise its end would drop the speed in the
// middle of the new one.
void RefHolder::StartBoost(engine::RoutineHandle& handle, float boostedSpeed, float duration) {
    engine::StopRoutine(handle);
    handle = StartHostedRoutine(BoostRoutine(engine::Ref<RefHolder>(this), boostedSpeed, duration));
}

engine::Routine RefHolder::BoostRoutine(engine::Ref<RefHolder> self, float boostedSpeed, float duration) {
    self->SpawnEffect("Fly", engine::Vec3(0.f, 2.f, 0.f), duration);
    // The dip is subtracted because SpeedDipRoutine will add it back: a boost to 20 during a dip
    // of 2 runs at 18 and reaches 20 when the dip ends.
    if (PlayerMovement* movement = self->Movement()) movement->forwardSpeed = boostedSpeed - self->speedDip_;
    co_await engine::Seconds(duration);
    if (!self) co_return;
    PlayerMovement* movement = self->Movement();
    // In flight the speed stays up, since the flight lasts longer than the boost it started;
    // WingRoutine sets the speed back at the landing.
    if (movement && !movement->useWing) movement->forwardSpeed = self->BaseForwardSpeed(*movement);
}

void RefHolder::ActivateSuperJumpEffect(float jumpBoost, float duration) {
    // While this is set, TryJump plays the pickup sound instead of a jump sound.
    if (PlayerMovement* movement = Movement()) movement->isSuperJump = true;
    engine::StopRoutine(superJump_);
    superJump_ = StartHostedRoutine(SuperJumpRoutine(engine::Ref<RefHolder>(this), jumpBoost, duration));
}

engine::Routine RefHolder::SuperJumpRoutine(engine::Ref<RefHolder> self, float jumpBoost, float duration) {
    if (PlayerMovement* movement = self->Movement()) movement->jumpHeight += jumpBoost;
    self->SpawnEffect("Fly", engine::Vec3(0.f), duration);
    co_await engine::Seconds(duration);
    if (!self) co_return;
    if (PlayerMovement* movement = self->Movement()) {
        movement->isSuperJump = false;
        // Assigns the base height instead of subtracting the boost, so the end is right however
        // many boosts were added: 3.3 + 2 + 2 goes back to 3.3. Clothing raises both heights and
        // is therefore kept.
        movement->jumpHeight = movement->OGJumpHeight;
    }
}

// Using the shield while it is up restarts its full time.
void RefHolder::passiveShield() {
    if (auto* audio = AudioManager::Instance()) audio->PlayShield();
    PlayerMovement* movement = Movement();
    if (shieldRoutine_.running()) {
        engine::StopRoutine(shieldRoutine_);
        // A stopped routine does not reach its last lines, so its flag is cleared here; the new
        // routine sets it again.
        if (movement) movement->isShield = false;
    }
    if (auto* animator = AnimatorOf(shield)) animator->CrossFadeInFixedTime("ShieldUp", kShieldEaseSeconds);
    PlayerInfo* info = thePlayer ? thePlayer->GetComponent<PlayerInfo>() : nullptr;
    // Without PlayerInfo the hold is 0 and the shield only goes up and down.
    const float duration = info ? static_cast<float>(info->shieldDuration) : 0.f;
    shieldRoutine_ = StartHostedRoutine(ShieldRoutine(engine::Ref<RefHolder>(this), duration));
}

// isShield holds from the first step until after the lowering, so the protection lasts for the
// duration plus both eases, twice kShieldEaseSeconds.
engine::Routine RefHolder::ShieldRoutine(engine::Ref<RefHolder> self, float duration) {
    if (PlayerMovement* movement = self->Movement()) movement->isShield = true;
    co_await self->StartHostedRoutine(
        EaseLayer(AnimatorOf(self->playerModel), kShieldLayer, 1.f, kShieldEaseSeconds));
    co_await engine::Seconds(duration);
    if (!self) co_return;
    // The model is looked up again here, because it may have been replaced while the shield was
    // held.
    co_await self->StartHostedRoutine(
        EaseLayer(AnimatorOf(self->playerModel), kShieldLayer, 0.f, kShieldEaseSeconds));
    if (!self) co_return;
    if (auto* animator = AnimatorOf(self->shield)) animator->Play("ShieldDown");
    if (PlayerMovement* movement = self->Movement()) movement->isShield = false;
}

// Each shot restarts the pose, so its hold is counted from the latest one. As EaseLayer starts
// from the current weight, rapid fire does not make the weight jump.
void RefHolder::StartFiringPose() {
    engine::StopRoutine(firingPose_);
    firingPose_ = StartHostedRoutine(FiringPoseRoutine(engine::Ref<RefHolder>(this)));
}

engine::Routine RefHolder::FiringPoseRoutine(engine::Ref<RefHolder> self) {
    co_await self->StartHostedRoutine(
        EaseLayer(AnimatorOf(self->playerModel), kFiringLayer, 1.f, kFiringEaseSeconds));
    co_await engine::Seconds(kFiringPoseSeconds);
    if (!self) co_return;
    // Not awaited: the routine ends as the lowering starts, so firingPose_ no longer counts as
    // running during it.
    self->StartHostedRoutine(EaseLayer(AnimatorOf(self->playerModel), kFiringLayer, 0.f, kFiringEaseSeconds));
}

void RefHolder::ActivateWingEffect(float boostedSpeed, float targetY, float duration) {
    PlayerMovement* movement = Movement();
    // A slide has to end first. Its timer would otherwise fade to "Run" in mid-air, and the
    // capsule would stay shrunk until then.
    if (movement && movement->isSliding && movement->slideCoroutine.running()) movement->stopSlide();
    engine::StopRoutine(wing_);
    wing_ = StartHostedRoutine(WingRoutine(engine::Ref<RefHolder>(this), boostedSpeed, targetY, duration));
    // Switches the capsule on after a fixed delay, independent of the flight's progress.
    // WingRoutine does the same at the top of the climb, and both leave it off when the player is
    // down.
    StartHostedRoutine(EnableColliderLater(engine::Ref<RefHolder>(this), kWingColliderDelay));
}

// Flies in three parts: a climb of a quarter of the duration, a hold of the full duration and a
// descent of another quarter. A duration of 8 gives 2 + 8 + 2 = 12 s in the air, while the boost
// ends after 8. Two more seconds follow in which only the camera is eased back.
engine::Routine RefHolder::WingRoutine(engine::Ref<RefHolder> self, float boostedSpeed, float targetY,
                                       float duration) {
    const float rise = duration / 4.f;
    SetWingButton(false);
    // The height at the start is also the height the flight comes down to.
    const float start = self->thePlayer ? self->thePlayer->transform().position().y : 0.f;
    if (auto* animator = AnimatorOf(self->playerModel)) animator->CrossFadeInFixedTime("Flying", 0.5f);
    if (PlayerMovement* movement = self->Movement()) {
        // useWing switches gravity off, but PlayerMovement still adds the vertical speed each
        // frame; one left from a jump would carry on through the flight.
        movement->verticalVelocity = 0.f;
        movement->isJumping = false;
        movement->useWing = true;
    }
    // Comes after useWing is set, so the boost's end finds the runner flying and leaves the speed
    // alone.
    self->BoostForwardSpeed(boostedSpeed, duration);

    float elapsed = 0.f;
    while (elapsed < rise) {
        elapsed += engine::Time::deltaTime();
        const float p = std::min(1.f, elapsed / rise);
        // Fast at first and slower towards the top: halfway through the climb p is 0.5 and three
        // quarters are done, so from 0 to 8 the runner is at 6.
        SetPlayerY(*self, start + (targetY - start) * (1.f - (1.f - p) * (1.f - p)));
        co_await engine::NextFrame();
        if (!self) co_return;
    }

    if (self->thePlayer && !self->playerDown_)
        if (auto* capsule = self->thePlayer->GetComponentInChildren<engine::CapsuleCollider>(true))
            capsule->SetEnabled(true);
    // The loop's last step is followed by a wait, so the exact height is set once more before the
    // hold.
    SetPlayerY(*self, targetY);
    self->SpawnEffect("SwordSwing", engine::Vec3(0.f, 0.f, -1.5f), duration);
    co_await engine::Seconds(duration);
    if (!self) co_return;

    elapsed = 0.f;
    while (elapsed < rise) {
        elapsed += engine::Time::deltaTime();
        const float p = std::min(1.f, elapsed / rise);
        // The opposite curve, slow at first and faster towards the ground: halfway through only a
        // quarter is done, so from 8 down to 0 the runner is still at 6.
        SetPlayerY(*self, targetY + (start - targetY) * p * p);
        co_await engine::NextFrame();
        if (!self) co_return;
    }

    // The blast first, so the runner lands on a cleared track.
    if (SkillManager* skills = SkillManager::Instance(); skills && skills->tNTItem) skills->tNTItem->useTNT();
    if (const PlayerData* profile = PlayerData::Instance(); profile && profile->wingsAmount >= 1) SetWingButton(true);
    SetPlayerY(*self, start);
    if (PlayerMovement* movement = self->Movement()) {
        movement->useWing = false;
        // Makes the next ground contact count as a landing in FixedUpdate, which resets the jump
        // count and vertical speed, and lets gravity act until then.
        movement->isGrounded = false;
        // BoostRoutine skipped this while the wings were on, so the return to the base speed
        // happens here.
        movement->forwardSpeed = self->BaseForwardSpeed(*movement);
    }
    // The camera follows at 4 for two seconds after the landing and then at 10, which softens the
    // change of pace.
    SetSmoothSpeed(*self, 4.f);
    if (auto* animator = AnimatorOf(self->playerModel)) animator->CrossFadeInFixedTime("Run", 0.5f);
    co_await engine::Seconds(2.f);
    if (!self) co_return;
    SetSmoothSpeed(*self, 10.f);
}

// A missing pool makes this and the two clears below do nothing; the matching operations test the
// pool themselves and report it.
void RefHolder::ClearClosestObstacles(int amount) {
    if (obstacleReuser) obstacleReuser->ClearClosestObstacles(amount);
}

void RefHolder::ClearRunningObstacles(int amount) {
    if (runningObstacle) runningObstacle->ClearClosestObstacles(amount);
}

void RefHolder::ClearFlyingObstacles(int amount) {
    if (flyingObstacles) flyingObstacles->ClearClosestObstacles(amount);
}

void RefHolder::StartMagnetTimer() { StartHostedRoutine(MagnetTimer()); }

// ---- hits and the continue ----

void RefHolder::StartSpeedDip() {
    PlayerMovement* movement = Movement();
    if (!movement) return;
    // Only forwardSpeed drops; RealForwardSpeed stays, and speedDip_ records the difference for
    // BaseForwardSpeed. Each dip has its own routine and no handle, so several hits add up and
    // wear off one at a time.
    movement->forwardSpeed -= kSpeedDip;
    speedDip_ += kSpeedDip;
    StartHostedRoutine(SpeedDipRoutine(engine::Ref<RefHolder>(this), kSpeedDip));
}

engine::Routine RefHolder::SpeedDipRoutine(engine::Ref<RefHolder> self, float amount) {
    co_await engine::Seconds(kSpeedDipSeconds);
    if (!self) co_return;
    // Takes back the same amount from the record and the speed. Changing only one of them would
    // leave later boosts ending at a wrong speed.
    self->speedDip_ -= amount;
    if (PlayerMovement* movement = self->Movement()) movement->forwardSpeed += amount;
}

void RefHolder::MarkPlayerDown() {
    // Set before the state is watched, and read by the delayed collider switches, so that a flight
    // in progress cannot bring the collider back.
    playerDown_ = true;
    // Added now, after PlayerState's own handlers, so it runs after them.
    if (!watchingState_)
        if (GameManager* manager = GameManager::Instance()) {
            // watchingState_ keeps a second crash call from adding the handler twice, since
            // StopWatchingState removes it once.
            manager->OnGameStateChanged.Add(this, &RefHolder::OnStateWhileDown);
            watchingState_ = true;
        }
}

void RefHolder::StopWatchingState() {
    if (!watchingState_) return;
    // Cleared even when the manager is already gone, because then there is nothing left to remove.
    watchingState_ = false;
    if (GameManager* manager = GameManager::Instance())
        manager->OnGameStateChanged.Remove(this, &RefHolder::OnStateWhileDown);
}

void RefHolder::OnStateWhileDown(GameState state) {
    // OnRespawn clears playerDown_ before it sets Playing, so a continue is not undone here; only
    // a resume with the player still down gets past this line.
    if (!playerDown_ || state != GameState::Playing || !thePlayer) return;
    // A resume from pause during the crash sequence must not bring the runner back.
    if (auto* collider = thePlayer->GetComponent<engine::Collider>()) collider->SetEnabled(false);
    if (PlayerMovement* movement = Movement()) movement->SetEnabled(false);
}

void RefHolder::StartEndSequence() { StartHostedRoutine(EndSequenceRoutine(engine::Ref<RefHolder>(this))); }

// Plays the crash before the result: the camera and stumble animations start, movement stops at
// once, and GameOver follows after kCrashSeconds. Until then the game state is not changed here.
engine::Routine RefHolder::EndSequenceRoutine(engine::Ref<RefHolder> self) {
    engine::Log::Info("Player crashed: end of the run");
    if (auto* camera = AnimatorOf(self->mainCam)) camera->CrossFadeInFixedTime("CameraCollis", 0.1f);
    if (PlayerMovement* movement = self->Movement()) movement->SetEnabled(false);
    if (auto* animator = AnimatorOf(self->playerModel)) animator->CrossFadeInFixedTime("Stumble", 0.1f);
    co_await engine::Seconds(kCrashSeconds);
    if (!self) co_return;
    if (auto* audio = AudioManager::Instance()) audio->RandomPlayFailSound();
    if (GameManager* manager = GameManager::Instance()) manager->SetGameState(GameState::GameOver);
}

// A continue needs GameOver, at least one left and none already under way.
bool RefHolder::CanContinue() const {
    GameManager* manager = GameManager::Instance();
    return manager && manager->CurrentState() == GameState::GameOver && RespawnAmount > 0 && !continuePending_;
}

// Reserves the continue while something else has to finish first. A second call returns false
// until OnRespawn or CancelContinue ends the reservation.
bool RefHolder::BeginContinue() {
    if (!CanContinue()) return false;
    continuePending_ = true;
    return true;
}

void RefHolder::CancelContinue() { continuePending_ = false; }

// Brings the runner back after GameOver. It checks the state and the count itself, so it also
// works without BeginContinue.
void RefHolder::OnRespawn() {
    // Released before the checks, so a refused respawn does not block the next attempt.
    continuePending_ = false;
    GameManager* manager = GameManager::Instance();
    if (!manager || manager->CurrentState() != GameState::GameOver || RespawnAmount <= 0) {
        engine::Log::Warning("RefHolder.OnRespawn: a continue needs GameOver and continues left (" +
                             std::to_string(RespawnAmount) + ")");
        return;
    }
    RespawnAmount -= 1;
    if (auto* audio = AudioManager::Instance()) {
        audio->PlayRespawn();
        audio->PlayRespawnSound();
    }
    if (auto* effects = ParticlesManager::Instance(); effects && thePlayer && playerModel)
        effects->PlayEffect("Respawn", thePlayer->transform().position(), engine::QuatIdentity(),
                            &playerModel->transform());
    if (fadeout) fadeout->SetActive(false);
    // Both steps must come before the change to Playing. Otherwise OnStateWhileDown would answer
    // it by switching the collider and movement off again.
    playerDown_ = false;
    StopWatchingState();
    manager->SetGameState(GameState::Playing);
    // Clears the nearest obstacles of all three kinds, so the runner does not restart inside the
    // one that ended the run.
    ClearClosestObstacles(kRespawnClearAmount);
    ClearRunningObstacles(kRespawnClearAmount);
    ClearFlyingObstacles(kRespawnClearAmount);
    PlayerMovement* movement = Movement();
    // A run that ended in flight goes on in flight, so the pose follows useWing.
    if (auto* animator = AnimatorOf(playerModel)) animator->Play(movement && movement->useWing ? "Flying" : "Run", 0);
    if (PlayerInfo* info = thePlayer ? thePlayer->GetComponent<PlayerInfo>() : nullptr) {
        info->AddLife(1);
        info->AddLife(1);
    }
    // EndSequenceRoutine switched movement off directly, so it is switched on directly too,
    // whether or not PlayerState controls it.
    if (movement) movement->SetEnabled(true);
    // Covers the first seconds after the return, when obstacles beyond the cleared ones may
    // already be close.
    StartImmortalBlink(kRespawnImmortalSeconds);
}

// Leaves the restart to the side-kill component when there is one, and reloads the scene
// otherwise.
void RefHolder::OnRestart() {
    if (walkableSideKill) walkableSideKill->OnRestart();
    else engine::SceneManager::ReloadActiveScene();
}

// ---- operations ----

namespace {

// The registration below picks the names by index, so the order is fixed; unregistering walks the
// whole list.
constexpr const char* kClearOperations[] = {
    "RefHolder.ClearClosestObstacles",
    "RefHolder.ClearRunningObstacles",
    "RefHolder.ClearFlyingObstacles",
};

// Used by position as well: index 6 is the wing effect, for instance. Add new names at the end, or
// the indices in RegisterEffectOperations will point at the wrong ones.
constexpr const char* kEffectOperations[] = {
    "RefHolder.StartImmortalBlink",    "RefHolder.BoostForwardSpeed",     "RefHolder.ActivateSuperJumpEffect",
    "RefHolder.passiveBoost",          "RefHolder.passiveShield",         "RefHolder.StartFiringPose",
    "RefHolder.ActivateWingEffect",    "RefHolder.StartMagnetTimer",      "RefHolder.OnRespawn",
    "RefHolder.OnRestart",             "RefHolder.BeginContinue",         "RefHolder.CancelContinue",
};

using Json = engine::Operations::Json;

// Heights take any finite float.
constexpr engine::ArgRange kAnyHeight{-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};

// An operation of N float arguments, each read with its range, on the live run context.
template <size_t N, class Fn>
engine::Operations::Operation FloatOp(engine::Ref<RefHolder> self, const char* name,
                                      std::array<engine::ArgRange, N> ranges, Fn fn) {
    // The name is kept as a plain pointer, so it must outlive the operation; the entries of the
    // static tables above do.
    return [self, name, ranges, fn](const Json& args, std::string* err) {
        if (!engine::ArgCount(args, N, err)) return false;
        // With N = 0 the array is empty and the loop does not run, so the same template serves
        // operations without arguments.
        std::array<float, N> values{};
        for (size_t i = 0; i < N; ++i) {
            auto v = engine::ArgFloatIn(args, i, err, ranges[i]);
            if (!v) return false;
            values[i] = *v;
        }
        // Arguments are checked first, so a bad call gets its argument error even when there is no
        // context.
        if (!self) {
            if (err) *err = std::string(name) + ": no run context";
            return false;
        }
        fn(*self, values);
        return true;
    };
}

}  // namespace

void RefHolder::RegisterEffectOperations() {
    using engine::Operations;
    engine::Ref<RefHolder> self(this);
    using engine::kArgSeconds;
    using engine::kArgSpeed;
    Operations::Register(kEffectOperations[0],
                         FloatOp<1>(self, kEffectOperations[0], {kArgSeconds},
                                    [](RefHolder& r, auto v) { r.StartImmortalBlink(v[0]); }));
    Operations::Register(kEffectOperations[1],
                         FloatOp<2>(self, kEffectOperations[1], {kArgSpeed, kArgSeconds},
                                    [](RefHolder& r, auto v) { r.BoostForwardSpeed(v[0], v[1]); }));
    Operations::Register(kEffectOperations[2],
                         FloatOp<2>(self, kEffectOperations[2], {kAnyHeight, kArgSeconds},
                                    [](RefHolder& r, auto v) { r.ActivateSuperJumpEffect(v[0], v[1]); }));
    Operations::Register(kEffectOperations[3],
                         FloatOp<0>(self, kEffectOperations[3], {}, [](RefHolder& r, auto) { r.passiveBoost(); }));
    Operations::Register(kEffectOperations[4],
                         FloatOp<0>(self, kEffectOperations[4], {}, [](RefHolder& r, auto) { r.passiveShield(); }));
    Operations::Register(kEffectOperations[5],
                         FloatOp<0>(self, kEffectOperations[5], {}, [](RefHolder& r, auto) { r.StartFiringPose(); }));
    Operations::Register(kEffectOperations[6],
                         FloatOp<3>(self, kEffectOperations[6], {kArgSpeed, kAnyHeight, kArgSeconds},
                                    [](RefHolder& r, auto v) { r.ActivateWingEffect(v[0], v[1], v[2]); }));
    Operations::Register(kEffectOperations[7],
                         FloatOp<0>(self, kEffectOperations[7], {}, [](RefHolder& r, auto) { r.StartMagnetTimer(); }));
    Operations::Register(kEffectOperations[8],
                         FloatOp<0>(self, kEffectOperations[8], {}, [](RefHolder& r, auto) { r.OnRespawn(); }));
    Operations::Register(kEffectOperations[9],
                         FloatOp<0>(self, kEffectOperations[9], {}, [](RefHolder& r, auto) { r.OnRestart(); }));
    // Written out by hand because its refusal must reach the caller. The operations built with
    // FloatOp report success once the method has been called, so an OnRespawn that refuses shows
    // only in the log.
    Operations::Register(kEffectOperations[10], [self](const Json& args, std::string* err) {
        if (!engine::ArgCount(args, 0, err)) return false;
        if (!self || !self->BeginContinue()) {
            if (err) *err = "RefHolder.BeginContinue: no continue can start now";
            return false;
        }
        return true;
    });
    Operations::Register(kEffectOperations[11],
                         FloatOp<0>(self, kEffectOperations[11], {}, [](RefHolder& r, auto) { r.CancelContinue(); }));
    // The clears act through the scene's pool references; without the pool the call fails.
    auto clearOp = [self](const char* name, const char* what, auto hasPool, auto clear) {
        // The pool is tested at each call and not at registration, so a reference that is set or
        // lost later is taken into account.
        return [self, name, what, hasPool, clear](const Json& args, std::string* err) {
            if (!engine::ArgCount(args, 1, err)) return false;
            auto amount = engine::ArgInt(args, 0, err);
            if (!amount) return false;
            if (!self || !hasPool(*self)) {
                if (err) *err = std::string(name) + ": no " + what + " obstacle pool";
                return false;
            }
            clear(*self, *amount);
            return true;
        };
    };
    Operations::Register(kClearOperations[0],
                         clearOp(kClearOperations[0], "ground", [](RefHolder& r) { return bool(r.obstacleReuser); },
                                 [](RefHolder& r, int n) { r.ClearClosestObstacles(n); }));
    Operations::Register(kClearOperations[1],
                         clearOp(kClearOperations[1], "running", [](RefHolder& r) { return bool(r.runningObstacle); },
                                 [](RefHolder& r, int n) { r.ClearRunningObstacles(n); }));
    Operations::Register(kClearOperations[2],
                         clearOp(kClearOperations[2], "flying", [](RefHolder& r) { return bool(r.flyingObstacles); },
                                 [](RefHolder& r, int n) { r.ClearFlyingObstacles(n); }));
    // The state of hits and continues, read at the time of the request. Without PlayerInfo the
    // lives show as 0, which looks the same as a runner with none left.
    Operations::RegisterSection("hits", [self]() -> Json {
        if (!self) return Json::object();
        PlayerInfo* info = self->thePlayer ? self->thePlayer->GetComponent<PlayerInfo>() : nullptr;
        return {{"life", info ? info->life : 0},
                {"maxLife", info ? info->maxLife : 0},
                {"RespawnAmount", self->RespawnAmount},
                {"isImmortal", RefHolder::isImmortal},
                {"playerDown", self->playerDown_},
                {"continuePending", self->continuePending_},
                {"canContinue", self->CanContinue()},
                {"speedDip", self->speedDip_}};
    });
}

// Walks both tables, so a name added there is removed without a change here; the section has to be
// named separately.
void RefHolder::UnregisterEffectOperations() {
    for (const char* name : kEffectOperations) engine::Operations::Unregister(name);
    for (const char* name : kClearOperations) engine::Operations::Unregister(name);
    engine::Operations::UnregisterSection("hits");
}

}  // namespace game
