// Scene data of the obstacles: the ground, running and flying pools with
// their per-biome templates (model variants under "Model", or "Root/Model"
// for the shake-fall kind), the harmless-runner spawner with its runners and
// the roadside explosions. Every hazard's root is tagged "Obstacle" and
// carries its trigger volume, ready for the hit handler.
#include <array>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/run/RefHolder.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"
#include "game/scenes/PlaceholderLooks.h"
#include "game/track/EnemyScript.h"
#include "game/track/FlyingEnemyScript.h"
#include "game/track/FlyingObstacles.h"
#include "game/track/HardObstacle.h"
#include "game/track/LevelControls.h"
#include "game/track/NoEnemyScript.h"
#include "game/track/ObstacleReuser.h"
#include "game/track/PlaySoundNearPlayer.h"
#include "game/track/RandomExplosion.h"
#include "game/track/RunningNoEnemy.h"
#include "game/track/RunningObstacle.h"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

struct Look {
    const char* biome;
    Color hazard;
    Color accent;
};

// Index order is the biome index.
const std::array<Look, 3> kLooks{{
    {"Meadow", Color(0.55f, 0.35f, 0.20f), Color(0.85f, 0.20f, 0.15f)},
    {"Desert", Color(0.75f, 0.50f, 0.25f), Color(0.60f, 0.25f, 0.60f)},
    {"Snow", Color(0.35f, 0.50f, 0.75f), Color(0.20f, 0.70f, 0.80f)},
}};

void Trigger(GameObject& root, const Vec3& center, const Vec3& size) {
    auto* volume = root.AddComponent<engine::BoxCollider>();
    volume->SetIsTrigger(true);
    volume->SetCenter(center);
    volume->SetSize(size);
}

// A pooled hazard's trigger volume: it carries the hit handler.
void HazardVolume(GameObject& root, const Vec3& center, const Vec3& size) {
    Trigger(root, center, size);
    attachObstacleHit(root);
}

// The variant holder with one child per look; `sizes` gives each variant's box.
void Variants(GameObject& holder, const std::vector<Vec3>& sizes, const engine::MaterialPtr& a,
              const engine::MaterialPtr& b, const char* mesh = "Cube") {
    for (size_t i = 0; i < sizes.size(); ++i)
        Shape("Variant" + std::to_string(i), holder, mesh, Vec3(0.f, sizes[i].y * 0.5f - 0.5f, 0.f), sizes[i],
              i % 2 ? b : a);
}

GameObject& Holder(GameObject& root) { return *engine::CreateGameObject("Model", &root.transform()); }

// Obstacle roots stand 0.5 above the road (the pools place them there).
engine::PrefabPtr Pebble(const std::string& name, engine::MaterialPtr paint) {
    return engine::MakePrefab(name, [paint](GameObject& root) {
        root.SetTag("Obstacle");
        Trigger(root, Vec3(0.f), Vec3(1.f));
        Shape("Look", root, "Sphere", Vec3(0.f), Vec3(1.f), paint);
    });
}

engine::PrefabPtr Spread(const std::string& biome, engine::MaterialPtr a, engine::MaterialPtr b) {
    engine::PrefabPtr pebble = Pebble("Pebble" + biome, b);
    return engine::MakePrefab("Spread" + biome, [a, b, pebble](GameObject& root) {
        root.SetTag("Obstacle");
        HazardVolume(root, Vec3(0.f), Vec3(4.f, 1.f, 1.f));
        Variants(Holder(root), {Vec3(4.f, 1.f, 1.f), Vec3(3.5f, 1.2f, 1.2f)}, a, b);
        // A few loose stones travel with it.
        auto* scatter = root.AddComponent<HardObstacle>();
        scatter->centerPoint = &root.transform();
        scatter->obstacles = {pebble};
        scatter->rangeX = 3.f;
        scatter->rangeZ = 3.f;
        scatter->yOffset = 0.f;
    });
}

engine::PrefabPtr JumpBlock(const std::string& biome, engine::MaterialPtr a, engine::MaterialPtr b) {
    return engine::MakePrefab("JumpBlock" + biome, [a, b](GameObject& root) {
        root.SetTag("Obstacle");
        HazardVolume(root, Vec3(0.f), Vec3(2.5f, 1.f, 1.f));
        Variants(Holder(root), {Vec3(2.5f, 1.f, 1.f), Vec3(2.f, 0.9f, 1.5f), Vec3(3.f, 0.8f, 1.f)}, a, b);
    });
}

// A bar across the road to slide under; copies keep this unturned pose.
engine::PrefabPtr SlideBar(const std::string& biome, engine::MaterialPtr a, engine::MaterialPtr b) {
    return engine::MakePrefab("SlideBar" + biome, [a, b](GameObject& root) {
        root.SetTag("Obstacle");
        HazardVolume(root, Vec3(0.f, 1.6f, 0.f), Vec3(14.f, 1.f, 0.6f));
        GameObject& holder = Holder(root);
        for (int i = 0; i < 2; ++i) {
            GameObject* variant = engine::CreateGameObject("Variant" + std::to_string(i), &holder.transform());
            Shape("Bar", *variant, "Cube", Vec3(0.f, 1.6f, 0.f), Vec3(14.f, 0.8f + 0.2f * i, 0.6f), i ? b : a);
            Shape("PostLeft", *variant, "Cube", Vec3(-7.f, 0.7f, 0.f), Vec3(0.4f, 2.4f, 0.4f), a);
            Shape("PostRight", *variant, "Cube", Vec3(7.f, 0.7f, 0.f), Vec3(0.4f, 2.4f, 0.4f), a);
        }
    });
}

// Its variants hang under "Root/Model" so the fall animation can move "Root".
engine::PrefabPtr ShakeFall(const std::string& biome, engine::MaterialPtr a, engine::MaterialPtr b) {
    return engine::MakePrefab("ShakeFallTree" + biome, [a, b](GameObject& root) {
        root.SetTag("Obstacle");
        HazardVolume(root, Vec3(0.f, 2.f, 0.f), Vec3(1.5f, 5.f, 1.5f));
        GameObject* pivot = engine::CreateGameObject("Root", &root.transform());
        Variants(Holder(*pivot), {Vec3(1.f, 5.f, 1.f), Vec3(1.4f, 4.f, 1.4f)}, a, b);
        attachFallTrigger(root);
    });
}

// Running obstacles face +z as templates; the pool turns them to face the runner.
engine::PrefabPtr Hostile(const std::string& name, const char* sound, engine::MaterialPtr a, engine::MaterialPtr b) {
    return engine::MakePrefab(name, [a, b, sound](GameObject& root) {
        root.SetTag("Obstacle");
        // Deep enough to hold both ray origins of the mover, so its own volume never blocks them.
        HazardVolume(root, Vec3(0.f, 0.75f, 0.f), Vec3(1.2f, 1.5f, 1.6f));
        Variants(Holder(root), {Vec3(1.f, 1.2f, 1.6f), Vec3(1.2f, 1.4f, 1.4f)}, a, b);
        root.AddComponent<EnemyScript>();
        root.AddComponent<PlaySoundNearPlayer>()->animalName = sound;
    });
}

engine::PrefabPtr Vehicle(const std::string& name, const char* sound, float speed, bool hazard, engine::MaterialPtr a,
                          engine::MaterialPtr b) {
    return engine::MakePrefab(name, [a, b, sound, speed, hazard](GameObject& root) {
        if (hazard) {
            root.SetTag("Obstacle");
            HazardVolume(root, Vec3(0.f, 0.75f, 0.f), Vec3(2.f, 1.5f, 3.5f));
        }
        Variants(Holder(root), {Vec3(2.f, 1.4f, 3.5f), Vec3(1.8f, 1.6f, 3.f)}, a, b);
        root.AddComponent<NoEnemyScript>()->moveSpeed = speed;
        root.AddComponent<PlaySoundNearPlayer>()->animalName = sound;
    });
}

engine::PrefabPtr Flier(engine::MaterialPtr a, engine::MaterialPtr b) {
    return engine::MakePrefab("UfoFlier", [a, b](GameObject& root) {
        root.SetTag("Obstacle");
        HazardVolume(root, Vec3(0.f), Vec3(3.f, 1.f, 3.f));
        Variants(Holder(root), {Vec3(3.f, 0.8f, 3.f), Vec3(2.5f, 1.f, 2.5f)}, a, b, "Sphere");
        root.AddComponent<FlyingEnemyScript>();
        root.AddComponent<PlaySoundNearPlayer>()->animalName = "UFO";
    });
}

bool AllSet(const std::vector<engine::PrefabPtr>& list, size_t count) {
    if (list.size() != count) return false;
    for (const auto& entry : list)
        if (!entry) return false;
    return true;
}

}  // namespace

void buildObstacles(GameSceneBuilder& b) {
    GameObject* root = b.Create("Obstacles");

    auto* ground = b.Create("ObstacleReuser", root)->AddComponent<ObstacleReuser>();
    auto* running = b.Create("RunningObstacle", root)->AddComponent<RunningObstacle>();
    auto* flying = b.Create("FlyingObstacles", root)->AddComponent<FlyingObstacles>();
    ground->player = b.playerRoot;
    running->player = b.playerRoot;
    flying->player = b.playerRoot;

    for (const Look& look : kLooks) {
        const std::string biome = look.biome;
        auto a = Paint("Obstacle" + biome, look.hazard);
        auto c = Paint("ObstacleAccent" + biome, look.accent);
        ground->spread.push_back(Spread(biome, a, c));
        ground->jumpObstacle.push_back(JumpBlock(biome, a, c));
        ground->slideObstacle.push_back(SlideBar(biome, a, c));
        ground->ShakeFallObstacles.push_back(ShakeFall(biome, a, c));
    }
    auto fur = Paint("Fur", Color(0.85f, 0.55f, 0.15f));
    auto stripes = Paint("Stripes", Color(0.15f, 0.12f, 0.10f));
    auto paintRed = Paint("CarRed", Color(0.80f, 0.10f, 0.10f));
    auto paintWhite = Paint("CarWhite", Color(0.92f, 0.92f, 0.95f));
    auto paintBlue = Paint("PoliceBlue", Color(0.10f, 0.20f, 0.70f));
    running->R_obstalces = {
        Hostile("RunningTiger", "Tiger", fur, stripes),
        Vehicle("RunningCar", "Car1", 9.f, true, paintRed, paintWhite),
        Vehicle("RunningPolice", "Police", 10.f, true, paintBlue, paintWhite),
    };
    flying->flying_obs = {Flier(Paint("UfoHull", Color(0.6f, 0.65f, 0.7f)), Paint("UfoGlow", Color(0.3f, 0.9f, 0.4f)))};

    // Harmless: no trigger volume, only their looks, motion and sound.
    auto* spawner = b.Create("RunningNoEnemy", root)->AddComponent<RunningNoEnemy>();
    auto coat = Paint("HorseCoat", Color(0.45f, 0.28f, 0.15f));
    auto deer = Paint("DeerCoat", Color(0.70f, 0.50f, 0.30f));
    spawner->runnerTemplates = {
        Vehicle("Horse", "Horse", 7.f, false, coat, deer),
        Vehicle("Deer", "Deer", 7.f, false, deer, coat),
        Vehicle("Car2", "Car2", 8.f, false, paintWhite, paintRed),
    };
    b.Create("RandomExplosion", root)->AddComponent<RandomExplosion>();

    auto* context = b.managers ? b.managers->GetComponent<RefHolder>() : nullptr;
    if (context) {
        context->obstacleReuser = ground;
        context->runningObstacle = running;
        context->flyingObstacles = flying;
    }
    auto* level = b.world.FindObjectOfType<LevelControls>(true);
    if (level) {
        level->obstacleReuser = ground;
        level->runningObstacle = running;
        level->flyingObstacles = flying;
    }

    b.Require(context != nullptr, "RefHolder (for its obstacle pool references)");
    b.Require(level != nullptr, "LevelControls (for its obstacle pool references)");
    b.Require(ground->player.get() && running->player.get() && flying->player.get(),
              "ObstacleReuser/RunningObstacle/FlyingObstacles.player (the player root)");
    const size_t biomes = static_cast<size_t>(LevelControls::kBiomeCount);
    b.Require(AllSet(ground->spread, biomes) && AllSet(ground->jumpObstacle, biomes) &&
                  AllSet(ground->slideObstacle, biomes) && AllSet(ground->ShakeFallObstacles, biomes),
              "ObstacleReuser template lists (one per biome)");
    b.Require(AllSet(running->R_obstalces, biomes), "RunningObstacle.R_obstalces (one per biome)");
    b.Require(!flying->flying_obs.empty() && flying->flying_obs.front(), "FlyingObstacles.flying_obs");
    b.Require(AllSet(spawner->runnerTemplates, 3), "RunningNoEnemy runner templates");
}

}  // namespace game
