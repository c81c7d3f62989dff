// Scene data of the track: the level start (LevelControls), the biome loader
// with the three biome scenes by index, the segment track following the
// player root, and the day-night lighting with its sun, moon and preset.
#include "engine/core/GameObject.h"
#include "engine/render/Gradient.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"
#include "game/track/LevelControls.h"
#include "game/track/LightingManager.h"
#include "game/track/SegmentGen.h"
#include "game/track/ThemeLoader.h"

namespace game {

namespace {

engine::Gradient Keys(std::vector<engine::GradientColorKey> keys) { return engine::Gradient(std::move(keys), {}); }

const engine::Color kNightAmbient(0.32f, 0.34f, 0.52f);

// Midnight blue at night, warm at dawn and dusk, bright at noon. The night's
// ambient light is a dim blue rather than black, so the runner's shaded side
// still reads against the road; the sky stays dark (its zenith follows the
// ambient light, its horizon the night fog).
Kelmori::LightingPresetPtr DayPreset() {
    auto preset = std::make_shared<Kelmori::LightingPreset>();
    preset->AmbientColor = Keys({{kNightAmbient, 0.f},
                                 {engine::Color(0.55f, 0.42f, 0.36f), 0.27f},
                                 {engine::Color(0.70f, 0.74f, 0.80f), 0.5f},
                                 {engine::Color(0.58f, 0.40f, 0.32f), 0.77f},
                                 {kNightAmbient, 1.f}});
    preset->DirectionalColor = Keys({{engine::Color(0.20f, 0.22f, 0.40f), 0.f},
                                     {engine::Color(1.f, 0.62f, 0.36f), 0.27f},
                                     {engine::Color(1.f, 0.96f, 0.88f), 0.5f},
                                     {engine::Color(1.f, 0.55f, 0.30f), 0.77f},
                                     {engine::Color(0.20f, 0.22f, 0.40f), 1.f}});
    preset->FogColor = Keys({{engine::Color(0.04f, 0.05f, 0.12f), 0.f},
                             {engine::Color(0.80f, 0.62f, 0.52f), 0.27f},
                             {engine::Color(0.72f, 0.82f, 0.92f), 0.5f},
                             {engine::Color(0.78f, 0.52f, 0.42f), 0.77f},
                             {engine::Color(0.04f, 0.05f, 0.12f), 1.f}});
    return preset;
}

}  // namespace

void buildTrack(GameSceneBuilder& b) {
    engine::GameObject* root = b.Create("Track");

    auto* segmentGen = b.Create("SegmentGen", root)->AddComponent<SegmentGen>();
    segmentGen->player = b.playerRoot;

    auto* themeLoader = b.Create("ThemeLoader", root)->AddComponent<ThemeLoader>();
    for (const auto& name : BiomeSceneNames()) {
        themeLoader->biomeSegments.push_back({name});
        b.world.PrewarmScene(name);  // its first load in a run builds into storage made now
    }
    themeLoader->segmentGen = segmentGen;

    // The lighting is given the lights' angles as written: the moon's x lies
    // beyond what its rotation reads back.
    const engine::Vec3 sunAngles(50.f, -30.f, 0.f);
    const engine::Vec3 moonAngles(-130.f, -30.f, 0.f);
    engine::GameObject* sunObject = b.Create("Sun", root);
    sunObject->transform().SetLocalEulerAngles(sunAngles);
    auto* sun = sunObject->AddComponent<engine::Light>();
    sun->shadows = engine::LightShadows::Soft;
    engine::GameObject* moonObject = b.Create("Moon", root);
    moonObject->transform().SetLocalEulerAngles(moonAngles);
    auto* moon = moonObject->AddComponent<engine::Light>();
    moon->color = engine::Color(0.55f, 0.62f, 0.85f);
    // Its strength follows LightingManager.MoonShadowStrength; the shadow setting switches the sun's only.
    moon->shadows = engine::LightShadows::Hard;
    engine::RenderSettings::SetSun(sun);
    engine::RenderSettings::SetFog(true);
    engine::RenderSettings::SetFogMode(engine::FogMode::Linear);
    // The fog ends before the bent road's crest (buildPlayerMotion): the road
    // fades into the sky's horizon, which has the fog's colour.
    engine::RenderSettings::SetFogStartDistance(30.f);
    engine::RenderSettings::SetFogEndDistance(88.f);

    auto* lighting = b.Create("LightingManager", root)->AddComponent<Kelmori::LightingManager>();
    lighting->SunDirectionalLight = sun;
    lighting->sunEulerAngles = sunAngles;
    lighting->Preset = DayPreset();
    lighting->IsShadowChangeOn = true;
    // Dark enough beside the runner's feet to judge a jump's landing.
    lighting->shadowStrength = 0.9f;
    lighting->IsMoonActive = true;
    lighting->MoonDirectionalLight = moon;
    lighting->moonEulerAngles = moonAngles;
    lighting->IsMoonRotationOn = true;
    // Bright enough at night to show the runner's colours where it faces the moon.
    lighting->MoonIntensity = engine::Vec2(0.f, 0.6f);

    auto* level = b.Create("LevelControls", root)->AddComponent<LevelControls>();
    level->themeLoader = themeLoader;
    level->lightingManager = lighting;

    b.Require(segmentGen->player.get() != nullptr, "SegmentGen.player (the player root)");
    b.Require(themeLoader->biomeSegments.size() == static_cast<size_t>(LevelControls::kBiomeCount),
              "ThemeLoader.biomeSegments (one per biome)");
    b.Require(themeLoader->segmentGen.get() != nullptr, "ThemeLoader.segmentGen");
    b.Require(level->themeLoader.get() != nullptr, "LevelControls.themeLoader");
    b.Require(level->lightingManager.get() != nullptr, "LevelControls.lightingManager");
    b.Require(lighting->SunDirectionalLight.get() != nullptr, "LightingManager.SunDirectionalLight");
    b.Require(lighting->Preset != nullptr, "LightingManager.Preset");
}

}  // namespace game
