// Scene data of the three biome scenes, loaded additively by name. Each holds
// its track pieces: objects named "...Segment..." (no other object may carry
// the word), at several depths, some built inactive, each with a "Model"
// child for its looks and a ground collider on the "Ground" layer beside it.
// Placeholder looks: boxes in the biome's colours.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/scenes/GameSceneSteps.h"

namespace game {

namespace {

constexpr int kGroundLayer = 8;
constexpr float kPieceLength = 45.f;  // matches SegmentGen.segmentLength
constexpr float kRoadWidth = 14.f;

struct BiomeLook {
    const char* name;
    engine::Color road;
    engine::Color verge;
    engine::Color prop;
};

const BiomeLook kBiomes[] = {
    {"BiomeMeadow", engine::Color(0.42f, 0.40f, 0.36f), engine::Color(0.30f, 0.62f, 0.25f), engine::Color(0.16f, 0.42f, 0.14f)},
    {"BiomeDesert", engine::Color(0.70f, 0.58f, 0.38f), engine::Color(0.86f, 0.74f, 0.48f), engine::Color(0.55f, 0.38f, 0.20f)},
    {"BiomeSnow", engine::Color(0.62f, 0.66f, 0.72f), engine::Color(0.93f, 0.95f, 0.98f), engine::Color(0.45f, 0.62f, 0.80f)},
};

engine::MaterialPtr Paint(const std::string& name, const engine::Color& c) {
    auto m = engine::Material::Make(engine::Material::kStandardShader, name);
    m->SetColor(c);
    return m;
}

engine::GameObject* Box(std::string_view name, engine::GameObject& parent, const engine::Vec3& pos,
                        const engine::Vec3& size, const engine::MaterialPtr& material) {
    engine::GameObject* go = engine::CreateGameObject(name, &parent.transform());
    go->transform().SetLocalPosition(pos);
    go->transform().SetLocalScale(size);
    go->AddComponent<engine::MeshFilter>()->meshName = "Cube";
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    return go;
}

struct Paints {
    engine::MaterialPtr road, verge, prop;
};

// One track piece: pivot at the road centre line, mid-length. The props sit
// off-centre on one side so the mirrored and turned looks show.
engine::GameObject* Piece(std::string_view name, engine::GameObject* parent, const Paints& paints, int variant) {
    engine::GameObject* piece = engine::CreateGameObject(name, parent ? &parent->transform() : nullptr);
    engine::GameObject* model = engine::CreateGameObject("Model", &piece->transform());
    Box("Road", *model, engine::Vec3(0.f, -0.5f, 0.f), engine::Vec3(kRoadWidth, 1.f, kPieceLength), paints.road);
    Box("VergeLeft", *model, engine::Vec3(-kRoadWidth, -0.4f, 0.f), engine::Vec3(kRoadWidth, 1.f, kPieceLength),
        paints.verge);
    Box("VergeRight", *model, engine::Vec3(kRoadWidth, -0.4f, 0.f), engine::Vec3(kRoadWidth, 1.f, kPieceLength),
        paints.verge);
    for (int i = 0; i <= variant; ++i) {
        const float z = -15.f + 10.f * static_cast<float>(i);
        Box("Prop" + std::to_string(i), *model, engine::Vec3(11.f + 2.f * static_cast<float>(i % 2), 2.f, z),
            engine::Vec3(2.f, 4.f + static_cast<float>(variant), 2.f), paints.prop);
    }
    // Outside "Model": the ground keeps its place whatever the look.
    engine::GameObject* ground = engine::CreateGameObject("Ground", &piece->transform());
    ground->SetLayer(kGroundLayer);
    auto* collider = ground->AddComponent<engine::BoxCollider>();
    collider->SetCenter(engine::Vec3(0.f, -0.5f, 0.f));
    collider->SetSize(engine::Vec3(kRoadWidth, 1.f, kPieceLength));
    return piece;
}

// A biome's materials and piece names, made at its first load and kept like
// any loaded asset: a later load of the biome makes neither again. Renderers
// that change their look take an instance of the material, never this one.
struct BiomeAssets {
    Paints paints;
    std::string straight, props, spare, deep, hiddenDeep, rootPiece;
};

const BiomeAssets& AssetsOf(const BiomeLook& look) {
    static std::vector<std::pair<const BiomeLook*, BiomeAssets>> made;
    for (const auto& [l, assets] : made)
        if (l == &look) return assets;
    const std::string biome = look.name;
    BiomeAssets a{{Paint(biome + "Road", look.road), Paint(biome + "Verge", look.verge), Paint(biome + "Prop", look.prop)},
                  biome + "_Segment_Straight",
                  biome + "_Segment_Props",
                  biome + "_Segment_Spare",
                  biome + "_Segment_Deep",
                  biome + "_Segment_HiddenDeep",
                  biome + "_Segment_Root"};
    made.emplace_back(&look, std::move(a));
    return made.back().second;
}

void BuildBiome(const BiomeLook& look) {
    if (engine::LayerMask::NameToLayer("Ground") < 0) engine::LayerMask::SetLayerName(kGroundLayer, "Ground");
    const BiomeAssets& a = AssetsOf(look);
    const Paints& paints = a.paints;

    engine::GameObject* root = engine::CreateGameObject(look.name);
    engine::GameObject* track = engine::CreateGameObject("Track", &root->transform());
    Piece(a.straight, track, paints, 0);
    Piece(a.props, track, paints, 1);
    engine::GameObject* spare = Piece(a.spare, track, paints, 2);
    spare->SetActive(false);
    engine::GameObject* scenery = engine::CreateGameObject("Scenery", &root->transform());
    engine::GameObject* deep = engine::CreateGameObject("Deep", &scenery->transform());
    Piece(a.deep, deep, paints, 3);
    engine::GameObject* hiddenDeep = Piece(a.hiddenDeep, deep, paints, 1);
    hiddenDeep->SetActive(false);
    // A piece that is a root object of the scene.
    Piece(a.rootPiece, nullptr, paints, 2);
}

}  // namespace

const std::vector<std::string>& BiomeSceneNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& look : kBiomes) out.emplace_back(look.name);
        return out;
    }();
    return names;
}

void RegisterBiomeScenes() {
    for (const auto& look : kBiomes) {
        const BiomeLook* l = &look;
        engine::SceneRegistry::Register(-1, look.name, [l](engine::World&) { BuildBiome(*l); });
    }
}

}  // namespace game
