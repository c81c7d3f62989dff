// Scene data of the coins: the road coins' renderer with its mesh and the four
// band looks (green, gold, red and white for the values 1, 2, 3 and 5), and
// four groups of four extra coin objects, one group per difficulty step,
// spread along the first stretch of road where the runner meets them once
// before they are recycled.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/pickups/CoinInstancedRenderer.h"
#include "game/pickups/CollectableRotate.h"
#include "game/pickups/ExtraCoinManager.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

// A flat coin facing the runner, drawn as a thin plate of these bounds.
const Vec3 kCoinSize{1.6f, 1.6f, 0.25f};
constexpr int kGroups = 4;
constexpr int kCoinsPerGroup = 4;
constexpr float kFirstExtraCoinZ = 120.f;
constexpr float kExtraCoinSpacing = 35.f;
constexpr float kExtraCoinRadius = 0.9f;

engine::MaterialPtr CoinLook(const std::string& name, const Color& c) {
    auto m = engine::Material::Make(engine::Material::kStandardShader, name);
    m->SetColor(c);
    // A glow of its own colour keeps coins readable in the fog and at night.
    m->SetColor("_EmissionColor", Color(c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, 1.f));
    m->globalIlluminationFlags = engine::MaterialGlobalIlluminationFlags::RealtimeEmissive;
    return m;
}

}  // namespace

void buildCoins(GameSceneBuilder& b) {
    b.Require(b.managers != nullptr, "Managers (coins)");
    b.Require(b.playerRoot != nullptr, "player root (coins)");
    if (!b.managers || !b.playerRoot) return;

    const engine::Mesh* coinMesh = engine::Mesh::Register("Coin", engine::Bounds(Vec3(0.f), kCoinSize));
    auto* road = b.Create("RoadCoins")->AddComponent<CoinInstancedRenderer>();
    road->coinMesh = coinMesh;
    road->coinMaterial = CoinLook("CoinGreen", Color(0.2f, 0.85f, 0.3f, 1.f));
    road->coinMaterial2 = CoinLook("CoinGold", Color(1.f, 0.8f, 0.1f, 1.f));
    road->coinMaterial3 = CoinLook("CoinRed", Color(0.95f, 0.2f, 0.2f, 1.f));
    road->coinMaterial4 = CoinLook("CoinWhite", Color(0.97f, 0.97f, 0.97f, 1.f));
    road->player = &b.playerRoot->transform();

    const auto extraLook = CoinLook("ExtraCoin", Color(1.f, 0.8f, 0.1f, 1.f));
    GameObject* extras = b.Create("ExtraCoins");
    auto* manager = extras->AddComponent<ExtraCoinManager>();
    manager->playerPosition = &b.playerRoot->transform();
    for (int g = 0; g < kGroups; ++g) {
        GameObject* group = b.Create("CoinGroup" + std::to_string(g + 1), extras);
        manager->coinGroups.emplace_back(&group->transform());
        for (int c = 0; c < kCoinsPerGroup; ++c) {
            const int n = g * kCoinsPerGroup + c;
            GameObject* coin = b.Create("ExtraCoin", group);
            coin->transform().SetPosition(
                Vec3(static_cast<float>(n % 3 - 1) * 2.5f, 1.5f, kFirstExtraCoinZ + kExtraCoinSpacing * n));
            coin->AddComponent<engine::MeshFilter>()->meshName = "Coin";
            coin->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(extraLook);
            auto* volume = coin->AddComponent<engine::SphereCollider>();
            volume->SetIsTrigger(true);
            volume->SetRadius(kExtraCoinRadius);
            coin->AddComponent<CollectableRotate>();
        }
    }

    const bool looks = road->coinMaterial && road->coinMaterial2 && road->coinMaterial3 && road->coinMaterial4;
    b.Require(road->coinMesh != nullptr && looks, "CoinInstancedRenderer mesh and four band materials");
}

}  // namespace game
