/*
 * Turns a wing use or a biome warp into a flight that the run context carries out, and fades the
 * warp plane in and out. Both flights switch off the runner's capsule, set up the camera and hand
 * speed, height and time to ActivateWingEffect; the warp also shows the plane and schedules its
 * hiding. The fades are coroutines hosted by the run context that drive the plane's material,
 * starting from the alpha they find there. Without a run context neither flight nor fade starts.
 */
#include "game/pickups/WingItem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/effects/AudioManager.h"
#include "game/effects/ParticlesManager.h"
#include "game/profile/PlayerData.h"
#include "game/progress/FinishTrigger.h"
#include "game/run/FollowCamera.h"
#include "game/run/RefHolder.h"

namespace game {

namespace {

// Looked up afresh at each call, because the fade-out asks again many frames after it began, when
// the plane may be gone.
engine::GameObject* Plane() {
    RefHolder* context = RefHolder::Instance();
    return context ? context->warpPlane.get() : nullptr;
}

}  // namespace

void WingItem::Awake() {
    PickupItem::Awake();
    // The casts are unchecked, so these operations must be run on a WingItem and on no other kind
    // of pickup.
    AddOperation("useWing", [](PickupItem& item) { static_cast<WingItem&>(item).useWing(); });
    AddOperation("changeBiome", [](PickupItem& item) { static_cast<WingItem&>(item).changeBiome(); });
    AddOperation("ShowWarpEffect", [](PickupItem& item) { static_cast<WingItem&>(item).ShowWarpEffect(); });
    AddOperation("ShowBossEffect", [](PickupItem& item) { static_cast<WingItem&>(item).ShowBossEffect(); });
    AddOperation("HideEffect", [](PickupItem& item) { static_cast<WingItem&>(item).HideEffect(); });
}

void WingItem::SwitchOffRunnerCapsule() {
    RefHolder* context = RefHolder::Instance();
    if (!context || !context->thePlayer) return;
    if (auto* capsule = context->thePlayer->GetComponentInChildren<engine::CapsuleCollider>(true))
        capsule->SetEnabled(false);
}

void WingItem::FlightCamera() {
    // A first-person camera keeps the smoothing it has.
    if (cameraFollow && !cameraFollow->isFirstPerson) cameraFollow->smoothSpeed = kFlightSmoothSpeed;
}

void WingItem::useWing() {
    // The wing routine switches the capsule on again at the top of the climb.
    SwitchOffRunnerCapsule();
    PickupLine("Fly");
    const PlayerData* profile = PlayerData::Instance();
    // Wing level 4 gives 10 + 0.5 x 4 = 12 s; with no profile the level counts as 0, which gives
    // 10 s.
    const float d = DurationFor(profile ? profile->skill_wings : 0);
    duration = d;
    FlightCamera();
    if (FinishTrigger* record = Record()) ++record->wingsUsed;
    ShowEffect("Wing", d);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayWings();
    if (RefHolder* context = RefHolder::Instance()) context->ActivateWingEffect(boostedSpeed, targetY, d);
}

void WingItem::changeBiome() {
    SwitchOffRunnerCapsule();
    AudioManager* audio = AudioManager::Instance();
    if (audio) {
        audio->PlayRespawn();
        audio->PlaySFXByName("biome1");
    }
    FlightCamera();
    if (audio) audio->PlaySFXByName("biome2");
    // The fade-in lasts 1.5 s and the hide starts at 7 s, so the two fades of one warp do not
    // write the alpha at the same time.
    ShowWarpEffect();
    // A delayed call never outlives its host: `this` is checked before it runs.
    engine::Invoke(*this, "HideEffect", kWarpHideDelay, [this] { HideEffect(); });
    RefHolder* context = RefHolder::Instance();
    if (ParticlesManager* effects = ParticlesManager::Instance(); effects && context && context->thePlayer) {
        // Without a player model the effect is still placed at the runner's position, but with a
        // null parent.
        engine::Transform* model = context->playerModel ? &context->playerModel->transform() : nullptr;
        effects->PlayEffectByScaleWithParent("teleporting", context->thePlayer->transform().position(),
                                             engine::QuatIdentity(), engine::Vec3(kTeleportScale), model, false);
    }
    ShowEffect("Wing", kWarpSeconds);
    // The warp passes its own constants, so changing boostedSpeed or targetY on the item does not
    // alter it.
    if (context) context->ActivateWingEffect(kWarpSpeed, kWarpHeight, kWarpSeconds);
}

engine::MaterialPtr WingItem::PlaneMaterial() const {
    // The result is null when the context, the plane or its renderer is missing, which makes
    // FadeIn and HideEffect do nothing.
    engine::GameObject* plane = Plane();
    auto* renderer = plane ? plane->GetComponent<engine::MeshRenderer>() : nullptr;
    return renderer ? renderer->material() : nullptr;
}

void WingItem::ShowWarpEffect() { FadeIn(kWarpColor1, kWarpColor2, kWarpRotateSpeed); }

void WingItem::ShowBossEffect() { FadeIn(kBossColor1, kBossColor2, kBossRotateSpeed); }

void WingItem::FadeIn(const engine::Color& color1, const engine::Color& color2, float rotateSpeed) {
    RefHolder* context = RefHolder::Instance();
    engine::MaterialPtr material = PlaneMaterial();
    if (!context || !material) return;
    context->StartHostedRoutine(FadeInWarpEffect(std::move(material), color1, color2, rotateSpeed, kFadeSeconds));
}

void WingItem::HideEffect() {
    RefHolder* context = RefHolder::Instance();
    engine::MaterialPtr material = PlaneMaterial();
    if (!context || !material) return;
    context->StartHostedRoutine(FadeOutEffect(std::move(material), kFadeSeconds));
}

// The colours and the material are taken by value so that they live in the coroutine's frame;
// references could dangle once FadeIn has returned.
engine::Routine WingItem::FadeInWarpEffect(engine::MaterialPtr warpMat, engine::Color targetColor1,
                                           engine::Color targetColor2, float targetRotateSpeed, float duration) {
    if (engine::GameObject* plane = Plane()) plane->SetActive(true);
    warpMat->SetColor("_Color1", targetColor1);
    warpMat->SetColor("_Color2", targetColor2);
    warpMat->SetFloat("_RotateSpeed", targetRotateSpeed);
    // Starting from the current alpha avoids a jump when the plane is already partly visible: from
    // 0.4, at 0.75 s of 1.5 s, the value is 0.4 + 0.6 x 0.5 = 0.7.
    const float a = warpMat->GetFloat("_Alpha");
    float t = 0.f;
    while (t < duration) {
        warpMat->SetFloat("_Alpha", a + (1.f - a) * std::clamp(t / duration, 0.f, 1.f));
        t += engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    // The loop's last write comes before t reaches duration, so the exact end value is set here. A
    // duration of 0 skips the loop and its division.
    warpMat->SetFloat("_Alpha", 1.f);
}

engine::Routine WingItem::FadeOutEffect(engine::MaterialPtr warpMat, float duration) {
    const float a = warpMat->GetFloat("_Alpha");
    float t = 0.f;
    while (t < duration) {
        warpMat->SetFloat("_Alpha", a * (1.f - std::clamp(t / duration, 0.f, 1.f)));
        t += engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    warpMat->SetFloat("_Alpha", 0.f);
    // Switched off after the last step, or the plane would vanish before it had faded; the next
    // fade-in switches it on again.
    if (engine::GameObject* plane = Plane()) plane->SetActive(false);
}

}  // namespace game
