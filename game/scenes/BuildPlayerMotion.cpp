#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Camera.h"
#include "game/run/CameraManager.h"
#include "game/run/FollowCamera.h"
#include "game/run/PlayerMovement.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"
#include "game/track/CurveShaderController.h"

namespace game {

namespace {

constexpr float kGameSceneBackStrength = -0.00045f;

// Track pieces put their walkable colliders on this layer; the runner's ground test looks only at it.
constexpr int kGroundLayer = 8;

uint32_t GroundMask() {
    if (engine::LayerMask::NameToLayer("Ground") < 0) engine::LayerMask::SetLayerName(kGroundLayer, "Ground");
    return engine::LayerMask::GetMask({"Ground"});
}

}  // namespace

void buildPlayerMotion(GameSceneBuilder& b) {
    b.Require(b.playerRoot != nullptr, "player root (built by the run core) for PlayerMovement");
    if (!b.playerRoot) return;

    engine::GameObject* groundCheck = b.Create("GroundCheck", b.playerRoot);
    groundCheck->transform().SetLocalPosition(engine::Vec3(0.f, 0.f, 0.f));

    auto* movement = b.playerRoot->AddComponent<PlayerMovement>();
    movement->groundCheck = &groundCheck->transform();
    movement->groundLayer = GroundMask();
    b.Require(b.playerRoot->GetComponent<engine::CapsuleCollider>() != nullptr,
              "PlayerMovement.capsuleCollider (capsule on the player root)");

    b.mainCamera = b.Create("Main Camera");
    b.mainCamera->SetTag("MainCamera");
    b.mainCamera->AddComponent<engine::Camera>();
    b.mainCamera->transform().SetPosition(FollowCamera::kMenuOffset);
    b.mainCamera->transform().SetRotation(engine::QuatFromEuler(FollowCamera::kMenuRotation));
    auto* follow = b.mainCamera->AddComponent<FollowCamera>();
    follow->target = &b.playerRoot->transform();
    follow->cam = b.mainCamera;
    follow->playerMovement = movement;
    // The run starts in third person; the view-switch button changes it.
    follow->isFirstPerson = false;

    // The run's extra cameras ride with the main camera.
    engine::GameObject* sky = b.Create("SkyCamera", b.mainCamera);
    engine::GameObject* lens = b.Create("LensCamera", b.mainCamera);

    // Menu preview cameras facing the dressed character.
    engine::GameObject* menuRig = b.Create("MenuCameras");
    b.menuCamera = b.Create("CharacterCamera", menuRig);
    b.menuCamera->AddComponent<engine::Camera>()->depth = -1.f;
    b.menuCamera->transform().SetPosition(engine::Vec3(-2.85f, 2.2f, 2.f));
    b.menuCamera->transform().SetRotation(engine::QuatFromEuler(FollowCamera::kMenuRotation));
    engine::GameObject* cloth = b.Create("ClothCamera", menuRig);
    engine::GameObject* visit = b.Create("VisitCamera", menuRig);
    engine::GameObject* withCloth = b.Create("CharacterWithClothCamera", menuRig);

    auto* cameras = b.Create("CameraManager")->AddComponent<CameraManager>();
    cameras->characterCamera = b.menuCamera;
    cameras->clothCamera = cloth;
    cameras->visitCamera = visit;
    cameras->characterWithClothCamera = withCloth;
    cameras->skyCamera = sky;
    cameras->lensCamera = lens;

    // The component's default downward strength (-0.1) drops the road below the
    // run camera's view some 11 units ahead. The bent road, seen from the camera
    // 3.6 above it, rises on screen up to a crest at sqrt(3.6 / |strength|) and
    // falls behind it beyond; at this strength the crest is 89 units ahead, just
    // past the fog's end (buildTrack), so the road is seen until the fog has
    // taken it and fades into the sky's horizon instead of ending at a line.
    b.Create("CurveShaderController")->AddComponent<CurveShaderController>()->Ystrength = kGameSceneBackStrength;

    b.Require(movement->groundCheck.get() != nullptr, "PlayerMovement.groundCheck");
    b.Require(follow->target.get() != nullptr, "FollowCamera.target");
    b.Require(follow->cam.get() != nullptr, "FollowCamera.cam");
    b.Require(follow->playerMovement.get() != nullptr, "FollowCamera.playerMovement");
}

}  // namespace game
