// Scene data of the run's distance and checkpoints: the point counter with its
// HUD texts, the checkpoint gate across the road, the progress bar towards it
// and the continue price of the game-over screen. The HUD texts live under
// "Canvas/ProgressHud"; the continue price is "Canvas/ContinuePrice", hidden
// until the game-over panel shows it.
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/progress/GameOverCal.h"
#include "game/progress/MoveCheckpoint.h"
#include "game/progress/PlayerProgressUI.h"
#include "game/progress/PointInfo.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// The gate spans the road and the flight height; deep enough that a runner at
// full boost cannot step through it between two physics steps.
const Vec3 kGateVolumeCenter{0.f, 10.f, 0.f};
const Vec3 kGateVolumeSize{40.f, 20.f, 6.f};
constexpr float kFirstGateZ = 2500.f;  // the first ladder point, until Play places the gate

GameObject* UiElement(GameSceneBuilder& b, const char* name, GameObject* parent, Vec2 anchor, Vec2 position,
                      Vec2 size) {
    GameObject* go = b.Create(name, parent);
    auto* rect = go->AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = anchor;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return go;
}

engine::Label* Text(GameSceneBuilder& b, const char* name, GameObject* parent, Vec2 anchor, Vec2 position) {
    GameObject* go = UiElement(b, name, parent, anchor, position, Vec2(520.f, 56.f));
    auto* label = go->AddComponent<engine::Label>();
    label->fontSize = 40.f;
    label->raycastTarget = false;
    return label;
}

void GatePost(GameObject& gate, const char* name, const Vec3& at, const Vec3& size, const engine::MaterialPtr& look) {
    GameObject* post = engine::CreateGameObject(name, &gate.transform());
    post->transform().SetLocalPosition(at);
    post->transform().SetLocalScale(size);
    post->AddComponent<engine::MeshFilter>()->meshName = "Cube";
    post->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(look);
}

}  // namespace

void buildProgress(GameSceneBuilder& b) {
    b.Require(b.playerRoot != nullptr, "player root (distance and checkpoints)");
    b.Require(b.managers != nullptr, "Managers (PointInfo)");
    if (!b.playerRoot || !b.managers) return;
    if (!b.canvas) {
        b.canvas = b.Create("Canvas");
        auto* canvas = b.canvas->AddComponent<engine::Canvas>();
        canvas->scaleMode = engine::ScaleMode::ScaleWithScreenSize;
    }

    GameObject* hud = b.Create("ProgressHud", b.canvas);
    auto* points = b.managers->AddComponent<PointInfo>();
    points->coinDisplay = Text(b, "CoinText", hud, Vec2(0.f, 1.f), Vec2(24.f, -20.f));
    points->heartDisplay = Text(b, "HeartText", hud, Vec2(0.f, 1.f), Vec2(24.f, -80.f));
    points->pointDisplay = Text(b, "DistanceText", hud, Vec2(1.f, 1.f), Vec2(-24.f, -20.f));
    points->pointDisplay->alignment = engine::TextAnchor::UpperRight;

    GameObject* gate = b.Create("CheckpointGate");
    gate->transform().SetPosition(Vec3(0.f, 0.f, kFirstGateZ));
    auto* volume = gate->AddComponent<engine::BoxCollider>();
    volume->SetIsTrigger(true);
    volume->SetCenter(kGateVolumeCenter);
    volume->SetSize(kGateVolumeSize);
    gate->AddComponent<MoveCheckpoint>();
    auto look = engine::Material::Make(engine::Material::kStandardShader, "CheckpointGate");
    look->SetColor(engine::Color(0.95f, 0.95f, 0.2f, 1.f));
    GatePost(*gate, "LeftPost", Vec3(-6.f, 3.f, 0.f), Vec3(0.5f, 6.f, 0.5f), look);
    GatePost(*gate, "RightPost", Vec3(6.f, 3.f, 0.f), Vec3(0.5f, 6.f, 0.5f), look);
    GatePost(*gate, "Banner", Vec3(0.f, 6.2f, 0.f), Vec3(12.5f, 0.8f, 0.3f), look);

    GameObject* barObject = UiElement(b, "ProgressBar", hud, Vec2(0.5f, 1.f), Vec2(0.f, -30.f), Vec2(600.f, 24.f));
    barObject->AddComponent<engine::Image>()->color = engine::Vec4(0.1f, 0.1f, 0.1f, 0.6f);
    auto* slider = barObject->AddComponent<engine::Slider>();
    slider->interactable = false;
    auto* bar = barObject->AddComponent<PlayerProgressUI>();
    bar->player = &b.playerRoot->transform();
    bar->finishLine = &gate->transform();
    bar->progressSlider = slider;

    GameObject* price = UiElement(b, "ContinuePrice", b.canvas, Vec2(0.5f, 0.5f), Vec2(0.f, -120.f), Vec2(300.f, 64.f));
    price->SetActive(false);
    auto* priceText = price->AddComponent<engine::Label>();
    priceText->fontSize = 48.f;
    priceText->alignment = engine::TextAnchor::MiddleCenter;
    price->AddComponent<GameOverCal>()->respawnAmount = priceText;

    b.Require(points->coinDisplay && points->heartDisplay && points->pointDisplay, "PointInfo HUD texts");
    b.Require(bar->finishLine && bar->progressSlider, "PlayerProgressUI gate and bar");
}

}  // namespace game
