#include <array>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/run/GameManager.h"
#include "game/run/PlayerInfo.h"
#include "game/run/PlayerMovement.h"
#include "game/run/PlayerState.h"
#include "game/run/RefHolder.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"

namespace game {

namespace {

struct CharacterLook {
    const char* id;
    engine::Color color;
};

// Placeholder looks: one capsule per runner, told apart by colour.
constexpr std::array<CharacterLook, 6> kCharacters{{
    {"Tovik", {0.95f, 0.55f, 0.15f, 1.f}},
    {"Dovrin", {0.25f, 0.45f, 0.9f, 1.f}},
    {"Gulvane", {0.3f, 0.75f, 0.35f, 1.f}},
    {"Feblo", {0.85f, 0.3f, 0.7f, 1.f}},
    {"Okkado", {0.55f, 0.4f, 0.25f, 1.f}},
    {"Zinnet", {0.9f, 0.85f, 0.3f, 1.f}},
}};

// The skeleton chain the outfit code hangs wings, hats and guns on; it starts
// directly under the model root.
constexpr const char* kSpine[] = {"mixamorig:Hips", "mixamorig:Spine", "mixamorig:Spine1", "mixamorig:Spine2"};
constexpr const char* kHead[] = {"mixamorig:Neck", "mixamorig:Head"};
constexpr const char* kRightArm[] = {"mixamorig:RightShoulder", "mixamorig:RightArm", "mixamorig:RightForeArm",
                                     "mixamorig:RightHand"};

engine::GameObject* Chain(engine::GameObject& from, const char* const* names, size_t count, float step,
                          std::vector<engine::Ref<engine::Transform>>& bones) {
    engine::GameObject* at = &from;
    for (size_t i = 0; i < count; ++i) {
        at = engine::CreateGameObject(names[i], &at->transform());
        at->transform().SetLocalPosition(engine::Vec3(0.f, step, 0.f));
        bones.emplace_back(&at->transform());
    }
    return at;
}

void BuildCharacterModel(engine::GameObject& root, const CharacterLook& look) {
    root.SetTag("PlayerModel");
    auto* animator = root.AddComponent<engine::Animator>();
    // Base layer: locomotion and reactions; layer 1 the shield pose, layer 2 the firing pose.
    for (const char* state : {"Idle", "Run", "Jump", "RunSlide", "Hit", "Stumble", "Flying"})
        animator->AddState(state, 0);
    animator->SetDefaultState("Idle", 0);
    const int shieldLayer = animator->AddLayer("Shield", 0.f);
    animator->AddState("ShieldPose", shieldLayer);
    const int fireLayer = animator->AddLayer("Fire", 0.f);
    animator->AddState("FirePose", fireLayer);
    animator->AddParameter("Life", engine::AnimatorParameterType::Int);

    std::vector<engine::Ref<engine::Transform>> bones;
    engine::GameObject* spine2 = Chain(root, kSpine, std::size(kSpine), 0.25f, bones);
    Chain(*spine2, kHead, std::size(kHead), 0.2f, bones);
    Chain(*spine2, kRightArm, std::size(kRightArm), 0.15f, bones);
    for (auto& bone : bones) animator->SetBone(bone->gameObject().name(), bone.get());

    engine::GameObject* body = engine::CreateGameObject("Body", &root.transform());
    body->transform().SetLocalPosition(engine::Vec3(0.f, 0.9f, 0.f));
    body->AddComponent<engine::MeshFilter>()->meshName = "Capsule";
    auto* skin = body->AddComponent<engine::SkinnedMeshRenderer>();
    skin->bones = bones;
    skin->rootBone = bones.front();
    auto material = engine::Material::Make(engine::Material::kStandardShader, std::string(look.id) + "Body");
    material->SetColor(look.color);
    skin->SetSharedMaterial(material);
}

}  // namespace

void buildRunCore(GameSceneBuilder& b) {
    // Managers come first: RefHolder must wake before PlayerMovement on the player root.
    b.managers = b.Create("Managers");
    b.managers->AddComponent<GameManager>();
    auto* context = b.managers->AddComponent<RefHolder>();

    b.playerRoot = b.Create("Player");
    b.playerRoot->SetTag("Player");
    b.playerRoot->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* capsule = b.playerRoot->AddComponent<engine::CapsuleCollider>();
    capsule->SetCenter(engine::Vec3(0.f, 1.f, 0.f));
    capsule->SetRadius(0.4f);
    capsule->SetHeight(2.f);
    b.playerRoot->AddComponent<PlayerInfo>();
    auto* rig = b.playerRoot->AddComponent<PlayerState>();
    rig->player = b.playerRoot;

    b.playerModelHolder = b.Create("PlayerModelHolder", b.playerRoot);

    // The runner's jump source. The run context's list only gates the
    // character's jump line (an empty list silences every plain jump).
    auto* jumpSource = b.Create("JumpSound", b.playerRoot)->AddComponent<engine::AudioSource>();
    jumpSource->playOnAwake = false;
    jumpSource->clip = engine::MakeAudioClip("jump", 0.3f);
    context->jumpSounds.emplace_back(jumpSource);

    context->thePlayer = b.playerRoot;
    context->characterParent = &b.playerModelHolder->transform();
    for (const CharacterLook& look : kCharacters)
        context->characterList.push_back(
            {look.id, engine::MakePrefab(look.id, [look](engine::GameObject& root) { BuildCharacterModel(root, look); })});
}

void linkRunCore(GameSceneBuilder& b) {
    auto* context = b.managers ? b.managers->GetComponent<RefHolder>() : nullptr;
    auto* rig = b.playerRoot ? b.playerRoot->GetComponent<PlayerState>() : nullptr;
    b.Require(context != nullptr, "RefHolder on Managers");
    b.Require(rig != nullptr, "PlayerState on the player root");
    b.Require(b.mainCamera != nullptr, "RefHolder.mainCam / PlayerState.MainCamera (main camera)");
    if (!context || !rig) return;

    context->mainCam = b.mainCamera;
    rig->MainCamera = b.mainCamera;
    // PlayerMovement runs only during a run: its input map is off in the menu and at game over.
    if (auto* movement = b.playerRoot->GetComponent<PlayerMovement>()) {
        bool listed = false;
        for (auto& script : rig->scriptsToControl) listed = listed || script.get() == movement;
        if (!listed) rig->scriptsToControl.emplace_back(movement);
    }
    b.Require(b.playerRoot->GetComponent<PlayerMovement>() != nullptr, "PlayerMovement on the player root");
    bool templates = context->characterList.size() == 6;
    for (const auto& entry : context->characterList) templates = templates && entry.characterObject != nullptr;
    b.Require(templates, "RefHolder.characterList with the six runners' templates");
    b.Require(context->characterParent.get() != nullptr, "RefHolder.characterParent");
    b.Require(!context->jumpSounds.empty(), "RefHolder.jumpSounds (the runner's jump source)");
}

}  // namespace game
