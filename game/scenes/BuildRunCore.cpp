/*
 * Builds the objects a run stands on and, in a second pass, completes and checks their wiring.
 * buildRunCore makes the managers, the player root and the holder for the runner's model, and
 * leaves them in the shared builder for other steps. The six runners are only registered there as
 * prefabs; BuildCharacterModel, called from each prefab's callback, turns the bone and part tables
 * into a transform tree, an animator and one skinned body. linkRunCore reads the main camera and
 * PlayerMovement, so it has to run after the steps that supply them. RunnerShapeOf looks up the
 * same table, which keeps its proportions equal to the built model's.
 */
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/ProceduralPose.h"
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
#include "game/outfit/WearClothes.h"
#include "game/run/GameManager.h"
#include "game/run/PlayerInfo.h"
#include "game/run/PlayerMovement.h"
#include "game/run/PlayerState.h"
#include "game/run/RefHolder.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"
#include "game/scenes/RunnerPoses.h"

namespace game {

namespace {

// One runner's colours and proportions. The id points at a string literal, so a copied look, such
// as the one a prefab callback keeps, stays valid for the whole program.
struct CharacterLook {
    const char* id;
    engine::Color top;     // shirt: the runner's colour
    engine::Color skin;
    engine::Color bottom;  // trousers
    engine::Color shoes;
    // A multiplier for vertical offsets and sizes: 1.08 lifts Dovrin's hip joint from 0.95 to
    // 1.026.
    float height;          // of the 1.73-unit figure
    float build;           // width of body and limbs
};

// Six jointed figures told apart by colour and proportions.
constexpr std::array<CharacterLook, 6> kCharacters{{
    {"Tovik", {0.95f, 0.55f, 0.15f, 1.f}, {0.93f, 0.76f, 0.62f, 1.f}, {0.22f, 0.26f, 0.40f, 1.f}, {0.15f, 0.12f, 0.10f, 1.f}, 1.f, 1.f},
    {"Dovrin", {0.25f, 0.45f, 0.9f, 1.f}, {0.62f, 0.44f, 0.32f, 1.f}, {0.18f, 0.18f, 0.20f, 1.f}, {0.85f, 0.85f, 0.85f, 1.f}, 1.08f, 0.92f},
    {"Gulvane", {0.3f, 0.75f, 0.35f, 1.f}, {0.86f, 0.68f, 0.52f, 1.f}, {0.45f, 0.33f, 0.20f, 1.f}, {0.30f, 0.20f, 0.12f, 1.f}, 0.92f, 1.15f},
    {"Feblo", {0.85f, 0.3f, 0.7f, 1.f}, {0.96f, 0.82f, 0.72f, 1.f}, {0.90f, 0.90f, 0.92f, 1.f}, {0.80f, 0.25f, 0.55f, 1.f}, 0.96f, 0.88f},
    {"Okkado", {0.55f, 0.4f, 0.25f, 1.f}, {0.45f, 0.30f, 0.22f, 1.f}, {0.25f, 0.30f, 0.22f, 1.f}, {0.10f, 0.10f, 0.10f, 1.f}, 1.04f, 1.25f},
    {"Zinnet", {0.9f, 0.85f, 0.3f, 1.f}, {0.90f, 0.72f, 0.58f, 1.f}, {0.30f, 0.22f, 0.45f, 1.f}, {0.95f, 0.95f, 0.95f, 1.f}, 0.88f, 0.95f},
}};

// Material slots of the body.
enum Slot { kTop = 0, kSkin = 1, kBottom = 2, kShoes = 3 };

// One joint of the skeleton table. A parent must be listed before its children, because
// BuildCharacterModel looks it up among the bones it has already made.
struct BoneSpec {
    const char* name;
    const char* parent;  // null: the model root
    engine::Vec3 at;     // local position for a figure of height 1 and build 1
};

// The skeleton. The chain the outfit code hangs wings, hats and guns on
// (Hips/Spine/Spine1/Spine2, Neck/Head, RightShoulder/RightArm/RightForeArm/
// RightHand) starts directly under the model root. +x is the runner's right.
constexpr BoneSpec kBones[] = {
    {"mixamorig:Hips", nullptr, {0.f, 0.95f, 0.f}},
    {"mixamorig:Spine", "mixamorig:Hips", {0.f, 0.10f, 0.f}},
    {"mixamorig:Spine1", "mixamorig:Spine", {0.f, 0.13f, 0.f}},
    {"mixamorig:Spine2", "mixamorig:Spine1", {0.f, 0.13f, 0.f}},
    {"mixamorig:Neck", "mixamorig:Spine2", {0.f, 0.14f, 0.f}},
    {"mixamorig:Head", "mixamorig:Neck", {0.f, 0.08f, 0.f}},
    {"mixamorig:RightShoulder", "mixamorig:Spine2", {0.07f, 0.10f, 0.f}},
    {"mixamorig:RightArm", "mixamorig:RightShoulder", {0.12f, 0.f, 0.f}},
    {"mixamorig:RightForeArm", "mixamorig:RightArm", {0.f, -0.28f, 0.f}},
    {"mixamorig:RightHand", "mixamorig:RightForeArm", {0.f, -0.25f, 0.f}},
    {"mixamorig:LeftShoulder", "mixamorig:Spine2", {-0.07f, 0.10f, 0.f}},
    {"mixamorig:LeftArm", "mixamorig:LeftShoulder", {-0.12f, 0.f, 0.f}},
    {"mixamorig:LeftForeArm", "mixamorig:LeftArm", {0.f, -0.28f, 0.f}},
    {"mixamorig:LeftHand", "mixamorig:LeftForeArm", {0.f, -0.25f, 0.f}},
    {"mixamorig:RightUpLeg", "mixamorig:Hips", {0.10f, -0.05f, 0.f}},
    {"mixamorig:RightLeg", "mixamorig:RightUpLeg", {0.f, -0.42f, 0.f}},
    {"mixamorig:RightFoot", "mixamorig:RightLeg", {0.f, -0.42f, 0.f}},
    {"mixamorig:LeftUpLeg", "mixamorig:Hips", {-0.10f, -0.05f, 0.f}},
    {"mixamorig:LeftLeg", "mixamorig:LeftUpLeg", {0.f, -0.42f, 0.f}},
    {"mixamorig:LeftFoot", "mixamorig:LeftLeg", {0.f, -0.42f, 0.f}},
};

// One visible piece of the body, fixed to one bone. The bone must be a name from kBones, since the
// index found for it is stored in the skin part as it is.
struct PartSpec {
    const char* bone;
    const char* mesh;
    engine::Vec3 at;    // centre in the bone's space (height 1)
    engine::Vec3 size;  // of the mesh's unit shape (capsules are 1 x 2 x 1)
    Slot slot;
};

// Limb pieces slightly overlap their joints so that no gap opens between them. The upper arm is a
// capsule of 2 x 0.15 = 0.30 centred at -0.14, so it runs from 0.01 above the shoulder joint to
// -0.29, just past the elbow at -0.28.
constexpr PartSpec kParts[] = {
    {"mixamorig:Hips", "Cube", {0.f, 0.02f, 0.f}, {0.32f, 0.18f, 0.20f}, kBottom},
    {"mixamorig:Spine1", "Cube", {0.f, 0.08f, 0.f}, {0.38f, 0.42f, 0.24f}, kTop},
    {"mixamorig:Neck", "Cylinder", {0.f, 0.04f, 0.f}, {0.09f, 0.05f, 0.09f}, kSkin},
    {"mixamorig:Head", "Sphere", {0.f, 0.10f, 0.02f}, {0.25f, 0.27f, 0.25f}, kSkin},
    {"mixamorig:RightArm", "Capsule", {0.f, -0.14f, 0.f}, {0.11f, 0.15f, 0.11f}, kTop},
    {"mixamorig:RightForeArm", "Capsule", {0.f, -0.12f, 0.f}, {0.09f, 0.13f, 0.09f}, kSkin},
    {"mixamorig:RightHand", "Sphere", {0.f, -0.05f, 0.f}, {0.10f, 0.11f, 0.08f}, kSkin},
    {"mixamorig:LeftArm", "Capsule", {0.f, -0.14f, 0.f}, {0.11f, 0.15f, 0.11f}, kTop},
    {"mixamorig:LeftForeArm", "Capsule", {0.f, -0.12f, 0.f}, {0.09f, 0.13f, 0.09f}, kSkin},
    {"mixamorig:LeftHand", "Sphere", {0.f, -0.05f, 0.f}, {0.10f, 0.11f, 0.08f}, kSkin},
    {"mixamorig:RightUpLeg", "Capsule", {0.f, -0.21f, 0.f}, {0.15f, 0.22f, 0.15f}, kBottom},
    {"mixamorig:RightLeg", "Capsule", {0.f, -0.21f, 0.f}, {0.12f, 0.22f, 0.12f}, kBottom},
    {"mixamorig:RightFoot", "Cube", {0.f, -0.03f, 0.06f}, {0.12f, 0.08f, 0.26f}, kShoes},
    {"mixamorig:LeftUpLeg", "Capsule", {0.f, -0.21f, 0.f}, {0.15f, 0.22f, 0.15f}, kBottom},
    {"mixamorig:LeftLeg", "Capsule", {0.f, -0.21f, 0.f}, {0.12f, 0.22f, 0.12f}, kBottom},
    {"mixamorig:LeftFoot", "Cube", {0.f, -0.03f, 0.06f}, {0.12f, 0.08f, 0.26f}, kShoes},
};

// Returns the bone's position in kBones, or -1 for an unknown name. The same number indexes the
// bone list in BuildCharacterModel, which is filled in table order: the hips are 0 and the first
// spine joint is 1.
int BoneIndex(const char* name) {
    for (size_t i = 0; i < std::size(kBones); ++i)
        if (std::string_view(kBones[i].name) == name) return static_cast<int>(i);
    return -1;
}

engine::MaterialPtr Paint(const std::string& name, const engine::Color& c) {
    auto m = engine::Material::Make(engine::Material::kStandardShader, name);
    m->SetColor(c);
    return m;
}

// Fills an empty root with a complete runner. The animator is made first because the bones
// register with it and the procedural pose at the end drives it; the body comes after the bones
// because its parts refer to them by index.
void BuildCharacterModel(engine::GameObject& root, const CharacterLook& look) {
    root.SetTag("PlayerModel");
    auto* animator = root.AddComponent<engine::Animator>();
    // Base layer: locomotion and reactions ("run" and "stubmle" are the names
    // some callers use); layer 1 the shield pose, layer 2 the firing pose.
    for (const char* state : {"Idle", "Run", "run", "Jump", "RunSlide", "Hit", "Stumble", "stubmle", "Flying"})
        animator->AddState(state, 0, std::string_view(state) == "Run" || std::string_view(state) == "run" ? 0.7f : 1.f);
    animator->SetDefaultState("Idle", 0);
    // A layer must be added before its pose, which is attached through the index returned here.
    const int shieldLayer = animator->AddLayer("Shield", 0.f);
    animator->AddState("ShieldPose", shieldLayer);
    const int fireLayer = animator->AddLayer("Fire", 0.f);
    animator->AddState("FirePose", fireLayer);
    animator->AddParameter("Life", engine::AnimatorParameterType::Int);

    // Runs parallel to kBones: entry i is the transform made from row i. Both the parent lookup
    // and the skin parts rely on that.
    std::vector<engine::Ref<engine::Transform>> bones;
    for (const BoneSpec& spec : kBones) {
        // The first spine joint names the hips, gets index 0 and hangs under bones[0]. A row
        // placed ahead of its parent would read past the end of the list.
        engine::Transform* parent = spec.parent ? bones[static_cast<size_t>(BoneIndex(spec.parent))].get() : &root.transform();
        engine::GameObject* bone = engine::CreateGameObject(spec.name, parent);
        const engine::Vec3 scale(look.build, look.height, look.build);
        // Proportions go into the joint offsets, not into the bones' scale, so whatever is hung on
        // a bone is not stretched. For Okkado (height 1.04, build 1.25) the right shoulder's
        // offset of (0.07, 0.10, 0) becomes (0.0875, 0.104, 0).
        bone->transform().SetLocalPosition(spec.at * (spec.parent ? scale : engine::Vec3(1.f, look.height, 1.f)));
        bones.emplace_back(&bone->transform());
        animator->SetBone(spec.name, &bone->transform());
    }

    engine::GameObject* body = engine::CreateGameObject("Body", &root.transform());
    // The capsule mesh is 2 units tall, so the same factor of 0.9 times the height serves as its
    // half height and its centre, which puts its lower end at the root's origin.
    body->transform().SetLocalPosition(engine::Vec3(0.f, 0.9f * look.height, 0.f));
    body->transform().SetLocalScale(engine::Vec3(0.5f * look.build, 0.9f * look.height, 0.5f * look.build));
    body->AddComponent<engine::MeshFilter>()->meshName = "Capsule";
    auto* skin = body->AddComponent<engine::SkinnedMeshRenderer>();
    // The list must keep the order of kBones, because each part added below names its bone by
    // number.
    skin->bones = bones;
    skin->rootBone = bones.front();
    const std::string id = look.id;
    // The order must follow Slot (shirt, skin, trousers, shoes), since a part picks its material
    // by that number.
    skin->SetSharedMaterials({Paint(id + "Body", look.top), Paint(id + "Skin", look.skin), Paint(id + "Trousers", look.bottom),
                              Paint(id + "Shoes", look.shoes)});
    for (const PartSpec& part : kParts) {
        const engine::Vec3 scale(look.build, look.height, look.build);
        // The matrix scales the unit mesh first and then moves it, so the offset is not scaled
        // twice. Gulvane's head (height 0.92, build 1.15) is sized 0.2875 x 0.2484 x 0.2875 and
        // centred at (0, 0.092, 0.023) in the head bone's space.
        const engine::Mat4 bind = glm::scale(glm::translate(engine::Mat4(1.f), part.at * scale), part.size * scale);
        skin->parts.push_back({BoneIndex(part.bone), part.mesh, bind, part.slot});
    }

    root.AddComponent<WearClothes>()->characterObj = &root;

    auto* pose = root.AddComponent<engine::ProceduralPose>();
    pose->animator = animator;
    pose->clips = RunnerPoses();
}

}  // namespace

// Compares ids by text and with case, so "Feblo" gives height 0.96 and build 0.88. An unknown or
// empty id gives a default-constructed shape, not an error.
RunnerShape RunnerShapeOf(std::string_view id) {
    for (const CharacterLook& look : kCharacters)
        if (look.id == id) return {look.height, look.build};
    return {};
}

// Has to run before the steps that read the managers, the player root or the model holder from the
// builder; those steps test for null and give up or skip links without them.
void buildRunCore(GameSceneBuilder& b) {
    // Managers come first: RefHolder must wake before PlayerMovement on the player root.
    b.managers = b.Create("Managers");
    b.managers->AddComponent<GameManager>();
    auto* context = b.managers->AddComponent<RefHolder>();

    b.playerRoot = b.Create("Player");
    b.playerRoot->SetTag("Player");
    b.playerRoot->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* capsule = b.playerRoot->AddComponent<engine::CapsuleCollider>();
    // With the centre at half the height, the capsule starts at the root's origin (1 - 2 / 2 = 0),
    // so the root stands at the runner's feet. The same capsule serves all six runners, whatever
    // their proportions.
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
    // Without this the jump sound could play as soon as the scene starts.
    jumpSource->playOnAwake = false;
    jumpSource->clip = engine::MakeAudioClip("jump", 0.3f);
    context->jumpSounds.emplace_back(jumpSource);

    context->thePlayer = b.playerRoot;
    context->characterParent = &b.playerModelHolder->transform();
    // Effects ride on the runner while they play.
    b.playerRoot->transform().ReserveChildren(b.playerRoot->transform().childCount() + 8);
    // The look is captured by value, so the callback does not depend on anything local to this
    // function. List entry and prefab share one id, and linkRunCore expects exactly six entries.
    for (const CharacterLook& look : kCharacters)
        context->characterList.push_back(
            {look.id, engine::MakePrefab(look.id, [look](engine::GameObject& root) { BuildCharacterModel(root, look); })});
}

// Second pass over the run's objects, for links to things other steps make. Missing pieces are
// reported through Require by name, so a broken scene can be traced to the field concerned.
void linkRunCore(GameSceneBuilder& b) {
    auto* context = b.managers ? b.managers->GetComponent<RefHolder>() : nullptr;
    auto* rig = b.playerRoot ? b.playerRoot->GetComponent<PlayerState>() : nullptr;
    b.Require(context != nullptr, "RefHolder on Managers");
    b.Require(rig != nullptr, "PlayerState on the player root");
    b.Require(b.mainCamera != nullptr, "RefHolder.mainCam / PlayerState.MainCamera (main camera)");
    // The lines below dereference both pointers. A non-null rig also proves that the player root
    // exists, which is why the root is not tested again.
    if (!context || !rig) return;

    context->mainCam = b.mainCamera;
    rig->MainCamera = b.mainCamera;
    // PlayerMovement runs only during a run: its input map is off in the menu and at game over.
    if (auto* movement = b.playerRoot->GetComponent<PlayerMovement>()) {
        // The search keeps the link step repeatable: a movement script that is already listed is
        // not added a second time.
        bool listed = false;
        for (auto& script : rig->scriptsToControl) listed = listed || script.get() == movement;
        if (!listed) rig->scriptsToControl.emplace_back(movement);
    }
    b.Require(b.playerRoot->GetComponent<PlayerMovement>() != nullptr, "PlayerMovement on the player root");
    // The 6 must follow the size of kCharacters. One entry without a template is enough to make
    // the whole check fail.
    bool templates = context->characterList.size() == 6;
    for (const auto& entry : context->characterList) templates = templates && entry.characterObject != nullptr;
    b.Require(templates, "RefHolder.characterList with the six runners' templates");
    b.Require(context->characterParent.get() != nullptr, "RefHolder.characterParent");
    b.Require(!context->jumpSounds.empty(), "RefHolder.jumpSounds (the runner's jump source)");
}

}  // namespace game
