// Scene data of the run's distance and checkpoints: the point counter with its
// HUD texts, the checkpoint gate across the road, the progress bar towards it
// and the continue price of the game-over panel. The distance and coin texts
// are the HUD's own ("Canvas/PlayingPanel/Progress/..."); the lives text and
// the bar join them, the price ("Canvas/GameOverPanel/ContinuePrice") sits
// under the credit continue. The rival line stands behind the start until
// Play places it at the first rival ahead.
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/core/Layers.h"
#include "engine/ui/Canvas.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/progress/GameOverCal.h"
#include "game/progress/LeaderboardLineController.h"
#include "game/progress/MoveCheckpoint.h"
#include "game/progress/PlayerProgressUI.h"
#include "game/progress/PointInfo.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/PlaceholderLooks.h"
#include "game/ui/UIManager.h"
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
// The rival line's volume rises from its placed height (yOffset, below the
// road) through the flight height; behind the start it is never crossed
// before Play places it.
const Vec3 kRivalVolumeCenter{0.f, 12.9f, 0.f};
const Vec3 kRivalVolumeSize{40.f, 20.f, 6.f};
constexpr float kRivalSceneZ = -100.f;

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

engine::Label* LabelAt(GameObject& parent, const char* name) {
    engine::Transform* at = parent.transform().Find(name);
    return at ? at->gameObject().GetComponent<engine::Label>() : nullptr;
}

void GatePost(GameObject& gate, const char* name, const Vec3& at, const Vec3& size, const engine::MaterialPtr& look) {
    GameObject* post = engine::CreateGameObject(name, &gate.transform());
    post->transform().SetLocalPosition(at);
    post->transform().SetLocalScale(size);
    post->AddComponent<engine::MeshFilter>()->meshName = "Cube";
    post->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(look);
}

// The line: a trigger volume out of the ray casts' way, a glowing strip on
// the road and a board over it with the rival's place and distance (on a
// world-space canvas).
void BuildRivalLine(GameSceneBuilder& b) {
    GameObject* line = b.Create("LeaderboardLine");
    line->transform().SetPosition(Vec3(0.f, -2.9f, kRivalSceneZ));
    line->SetLayer(engine::LayerMask::NameToLayer("Ignore Raycast"));
    auto* volume = line->AddComponent<engine::BoxCollider>();
    volume->SetIsTrigger(true);
    volume->SetCenter(kRivalVolumeCenter);
    volume->SetSize(kRivalVolumeSize);
    auto* rival = line->AddComponent<LeaderboardLineController>();
    auto look = Paint("RivalLine", engine::Color(0.95f, 0.25f, 0.55f), engine::Color(0.6f, 0.1f, 0.3f));
    Shape("Strip", *line, "Cube", Vec3(0.f, 2.93f, 0.f), Vec3(12.f, 0.06f, 0.8f), look);
    Shape("LeftPost", *line, "Cube", Vec3(-6.f, 5.9f, 0.f), Vec3(0.3f, 6.f, 0.3f), look);
    Shape("RightPost", *line, "Cube", Vec3(6.f, 5.9f, 0.f), Vec3(0.3f, 6.f, 0.3f), look);
    Shape("Board", *line, "Cube", Vec3(0.f, 9.6f, 0.f), Vec3(8.f, 1.6f, 0.2f), look);

    GameObject* board = b.Create("Labels", line);
    board->transform().SetLocalPosition(Vec3(0.f, 9.6f, -0.2f));
    auto* canvas = board->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::WorldSpace;
    board->AddComponent<engine::RectTransform>()->sizeDelta = Vec2(8.f, 1.6f);
    auto label = [&](const char* name, float y) {
        GameObject* go = UiElement(b, name, board, Vec2(0.5f, 0.5f), Vec2(0.f, y), Vec2(8.f, 0.8f));
        auto* text = go->AddComponent<engine::Label>();
        text->fontSize = 0.6f;
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->raycastTarget = false;
        return text;
    };
    rival->TOP = label("TOP", 0.4f);
    rival->Distance = label("Distance", -0.4f);
}

}  // namespace

void buildProgress(GameSceneBuilder& b) {
    UIManager* shell = b.canvas ? b.canvas->GetComponent<UIManager>() : nullptr;
    b.Require(b.playerRoot != nullptr, "player root (distance and checkpoints)");
    b.Require(b.managers != nullptr, "Managers (PointInfo)");
    b.Require(shell && shell->playingPanel && shell->gameOverPanel, "UIManager HUD and game-over panel (progress)");
    if (!b.playerRoot || !b.managers || !shell || !shell->playingPanel || !shell->gameOverPanel) return;

    // The HUD's distance and coin values are the shell's; the lives text joins them.
    GameObject* hud = shell->playingPanel.get();
    engine::Transform* progress = hud->transform().Find("Progress");
    GameObject* values = progress ? &progress->gameObject() : hud;
    auto* points = b.managers->AddComponent<PointInfo>();
    points->pointDisplay = LabelAt(*values, "DistanceText");
    points->coinDisplay = LabelAt(*values, "CoinCountText");
    points->heartDisplay = Text(b, "HeartText", values, Vec2(1.f, 1.f), Vec2(-160.f, -180.f));
    points->heartDisplay->alignment = engine::TextAnchor::MiddleRight;

    GameObject* gate = b.Create("CheckpointGate");
    gate->transform().SetPosition(Vec3(0.f, 0.f, kFirstGateZ));
    auto* volume = gate->AddComponent<engine::BoxCollider>();
    volume->SetIsTrigger(true);
    volume->SetCenter(kGateVolumeCenter);
    volume->SetSize(kGateVolumeSize);
    gate->AddComponent<MoveCheckpoint>();
    shell->checkpoint = gate;
    auto look = engine::Material::Make(engine::Material::kStandardShader, "CheckpointGate");
    look->SetColor(engine::Color(0.95f, 0.95f, 0.2f, 1.f));
    GatePost(*gate, "LeftPost", Vec3(-6.f, 3.f, 0.f), Vec3(0.5f, 6.f, 0.5f), look);
    GatePost(*gate, "RightPost", Vec3(6.f, 3.f, 0.f), Vec3(0.5f, 6.f, 0.5f), look);
    GatePost(*gate, "Banner", Vec3(0.f, 6.2f, 0.f), Vec3(12.5f, 0.8f, 0.3f), look);

    BuildRivalLine(b);

    GameObject* barObject = UiElement(b, "ProgressBar", hud, Vec2(0.5f, 1.f), Vec2(0.f, -40.f), Vec2(600.f, 24.f));
    auto* track = barObject->AddComponent<engine::Image>();
    track->color = engine::Vec4(0.1f, 0.1f, 0.1f, 0.6f);
    track->raycastTarget = false;
    auto* slider = barObject->AddComponent<engine::Slider>();
    slider->interactable = false;
    // On the managers, not the HUD: the gate restarts the bar at Play, before the HUD shows.
    auto* bar = b.managers->AddComponent<PlayerProgressUI>();
    bar->player = &b.playerRoot->transform();
    bar->finishLine = &gate->transform();
    bar->progressSlider = slider;

    // Under the credit continue, whose price it shows.
    GameObject* over = shell->gameOverPanel.get();
    engine::Label* price = Text(b, "ContinuePrice", over, Vec2(0.5f, 1.f), Vec2(280.f, -560.f));
    price->alignment = engine::TextAnchor::MiddleCenter;
    over->AddComponent<GameOverCal>()->respawnAmount = price;

    b.Require(points->coinDisplay && points->heartDisplay && points->pointDisplay, "PointInfo HUD texts");
    b.Require(bar->finishLine && bar->progressSlider, "PlayerProgressUI gate and bar");
}

}  // namespace game
