// Scene data of shooting and the clothes' looks: the shot template, where
// shots start, the material of shots fired in flight, the gun sounds, and the placeholder clothing
// textures ("Textures/<character>/<id>") for every textured shirt and
// trousers id of the six runners.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Resources.h"
#include "engine/render/Texture.h"
#include "game/outfit/BagSwitcher.h"
#include "game/run/Bullet.h"
#include "game/run/GunFxManager.h"
#include "game/run/RefHolder.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"

namespace game {

namespace {

// The spelling must match the ids in BuildRunCore's character table, because the texture paths are
// made from these names.
constexpr const char* kRunners[] = {"Tovik", "Dovrin", "Gulvane", "Feblo", "Okkado", "Zinnet"};
// Shirts 209-215 and trousers 309-315 are painted; 201-208 and 301-308 are tinted.
constexpr int kTexturedRanges[][2] = {{209, 215}, {309, 315}};

// Describes a shot as a prefab: a small red sphere with a trigger collider and a kinematic body,
// so it detects contact without being pushed by forces or pushing what it meets. The callback
// captures nothing and can run long after this function has returned.
engine::PrefabPtr BulletTemplate() {
    return engine::MakePrefab("Bullet", [](engine::GameObject& root) {
        root.SetTag("Bullet");
        root.transform().SetLocalScale(engine::Vec3(0.3f));
        root.AddComponent<engine::MeshFilter>()->meshName = "Sphere";
        auto* look = root.AddComponent<engine::MeshRenderer>();
        auto material = engine::Material::Make(engine::Material::kStandardShader, "Bullet");
        material->SetColor(engine::Color::red());
        look->SetSharedMaterial(material);
        auto* trigger = root.AddComponent<engine::SphereCollider>();
        trigger->SetIsTrigger(true);
        trigger->SetRadius(0.5f);
        root.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        root.AddComponent<Bullet>();
    });
}

// Both ends of a range are included, so each range gives 7 ids and the six runners together get 6
// x 2 x 7 = 84 textures.
void RegisterClothingTextures() {
    for (const char* runner : kRunners)
        for (const auto& range : kTexturedRanges)
            for (int id = range[0]; id <= range[1]; ++id) {
                // The path comes from BagSwitcher so that its format is defined in one place. It
                // serves both as the registration key and as the texture's argument.
                const std::string path = BagSwitcher::TexturePath(runner, id);
                engine::Resources::Register<engine::Texture>(path, engine::MakeTexture(path));
            }
}

}  // namespace

// Needs the RefHolder and the player root that buildRunCore makes, and leaves the scene unchanged
// when either is missing. The final checks cover what it stored in the context.
void buildShooting(GameSceneBuilder& b) {
    RefHolder* context = b.managers ? b.managers->GetComponent<RefHolder>() : nullptr;
    b.Require(context != nullptr, "RefHolder on Managers (shooting)");
    b.Require(b.playerRoot != nullptr, "the player root (shoot origin)");
    if (!context || !b.playerRoot) return;

    auto* guns = b.managers->AddComponent<GunFxManager>();
    guns->fireFx = engine::MakeAudioClip("fireFx", 0.4f);
    guns->magicFx = engine::MakeAudioClip("magicFx", 0.5f);
    guns->starterFx = engine::MakeAudioClip("starterFx", 0.3f);
    guns->lasorFx = engine::MakeAudioClip("lasorFx", 0.4f);
    guns->normalFx = engine::MakeAudioClip("normalFx", 0.3f);

    // Shots start under the model holder where there is one; the player root is the fallback.
    engine::GameObject* origin = b.Create("ShootOrigin", b.playerModelHolder ? b.playerModelHolder : b.playerRoot);
    context->shootOrigin = &origin->transform();
    context->bulletTemplate = BulletTemplate();
    // Must follow the assignment above, since the copies are made from that template.
    b.world.Prewarm(context->bulletTemplate, engine::World::kFreeCopiesPerPrefab);  // rapid fire keeps many in flight
    auto flight = engine::Material::Make(engine::Material::kStandardShader, "BulletFlight");
    flight->EnableKeyword("_EMISSION");
    flight->SetColor("_EmissionColor", engine::Color::white());
    flight->globalIlluminationFlags = engine::MaterialGlobalIlluminationFlags::RealtimeEmissive;
    // One material object is stored for all shots fired in flight, so a change to it would show on
    // each shot that uses it.
    context->bulletMaterial = flight;
    context->gunFxManager = guns;

    RegisterClothingTextures();

    b.Require(context->bulletTemplate != nullptr, "RefHolder.bulletTemplate");
    b.Require(context->shootOrigin.get() != nullptr, "RefHolder.shootOrigin");
    b.Require(context->bulletMaterial != nullptr, "RefHolder.bulletMaterial");
    b.Require(context->gunFxManager.get() != nullptr, "RefHolder.gunFxManager");
    // The five clips share one message, so a failure here does not tell which clip is absent.
    for (const engine::AudioClipPtr* clip :
         {&guns->fireFx, &guns->magicFx, &guns->starterFx, &guns->lasorFx, &guns->normalFx})
        b.Require(*clip != nullptr, "GunFxManager clips");
}

}  // namespace game
