// Scene data of the obstacles: the ground, running and flying pools with
// their per-biome templates (model variants under "Model", or "Root/Model"
// for the shake-fall kind), the harmless-runner spawner with its runners and
// the roadside explosions. Every hazard's root is tagged "Obstacle" and
// carries its trigger volume, ready for the hit handler.
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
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
// (A list, not a vector: a copy built from storage kept for reuse makes no new one.)
void Variants(GameObject& holder, std::initializer_list<Vec3> sizes, const engine::MaterialPtr& a,
              const engine::MaterialPtr& b, const char* mesh = "Cube") {
    size_t i = 0;
    for (const Vec3& size : sizes) {
        Shape("Variant" + std::to_string(i), holder, mesh, Vec3(0.f, size.y * 0.5f - 0.5f, 0.f), size, i % 2 ? b : a);
        ++i;
    }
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
    // Two stones for each of the pool's two copies.
    engine::World::current().Prewarm(pebble, 2 * ObstacleReuser::kCopiesPerTemplate);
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
        // Room for the stones it places at its first showing (the storage of a
        // reused copy keeps it).
        root.transform().ReserveChildren(root.transform().childCount() + scatter->numberToSpawn);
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

// The running figures below are built facing +z with the road 0.5 below the
// root. Each kind has its own outline so a player reads at a glance what is
// coming: a low striped cat and cars with a roof light are hazards; tall
// long-necked animals and a pickup run along harmlessly.
constexpr float kGround = -0.5f;

GameObject* Tilted(GameObject* go, const Vec3& degrees) {
    go->transform().SetLocalRotation(engine::QuatFromEuler(degrees));
    return go;
}

// Four legs (their tops at `hip` above the road) under a body box.
void Legs(GameObject& at, float halfWidth, float halfLength, float hip, float thickness,
          const engine::MaterialPtr& paint) {
    int n = 0;
    for (float x : {-halfWidth, halfWidth})
        for (float z : {-halfLength, halfLength})
            Shape("Leg" + std::to_string(n++), at, "Cube", Vec3(x, kGround + hip * 0.5f, z),
                  Vec3(thickness, hip, thickness), paint);
}

// The hostile cat: long and low, its head forward, dark bands over the back.
void Tiger(GameObject& at, const engine::MaterialPtr& fur, const engine::MaterialPtr& stripes) {
    Legs(at, 0.3f, 0.55f, 0.5f, 0.22f, fur);
    Shape("Body", at, "Cube", Vec3(0.f, 0.25f, 0.f), Vec3(0.75f, 0.55f, 1.5f), fur);
    for (int i = 0; i < 3; ++i)
        Shape("Stripe" + std::to_string(i), at, "Cube", Vec3(0.f, 0.26f, -0.45f + 0.45f * static_cast<float>(i)),
              Vec3(0.78f, 0.58f, 0.12f), stripes);
    Shape("Head", at, "Cube", Vec3(0.f, 0.42f, 0.95f), Vec3(0.6f, 0.5f, 0.5f), fur);
    Shape("EarLeft", at, "Cube", Vec3(-0.2f, 0.72f, 0.9f), Vec3(0.14f, 0.14f, 0.1f), stripes);
    Shape("EarRight", at, "Cube", Vec3(0.2f, 0.72f, 0.9f), Vec3(0.14f, 0.14f, 0.1f), stripes);
    Tilted(Shape("Tail", at, "Cube", Vec3(0.f, 0.5f, -1.0f), Vec3(0.1f, 0.1f, 0.8f), stripes), Vec3(-35.f, 0.f, 0.f));
}

// A hoofed runner: long legs, a raised neck and head, a tail; antlers for the deer.
void Grazer(GameObject& at, const engine::MaterialPtr& coat, const engine::MaterialPtr& mane, float build,
            bool antlers) {
    const float hip = 0.85f * build, body = 0.55f * build;
    const float backY = kGround + hip + body;  // top of the back
    Legs(at, 0.22f * build, 0.6f * build, hip, 0.14f * build, coat);
    Shape("Body", at, "Cube", Vec3(0.f, kGround + hip + body * 0.5f, 0.f), Vec3(0.5f * build, body, 1.5f * build), coat);
    Tilted(Shape("Neck", at, "Cube", Vec3(0.f, backY + 0.2f * build, 0.75f * build), Vec3(0.28f, 0.8f, 0.32f) * build,
                 coat),
           Vec3(30.f, 0.f, 0.f));
    Shape("Head", at, "Cube", Vec3(0.f, backY + 0.55f * build, 1.05f * build), Vec3(0.28f, 0.3f, 0.6f) * build, coat);
    Shape("Mane", at, "Cube", Vec3(0.f, backY + 0.25f * build, 0.62f * build), Vec3(0.1f, 0.7f, 0.12f) * build, mane);
    Tilted(Shape("Tail", at, "Cube", Vec3(0.f, backY - 0.25f * build, -0.8f * build), Vec3(0.1f, 0.55f, 0.1f) * build,
                 mane),
           Vec3(-20.f, 0.f, 0.f));
    if (antlers)
        for (float side : {-1.f, 1.f})
            Tilted(Shape(side < 0 ? "AntlerLeft" : "AntlerRight", at, "Cube",
                         Vec3(0.12f * side, backY + 0.9f * build, 0.95f * build), Vec3(0.06f, 0.55f, 0.06f) * build,
                         mane),
                   Vec3(0.f, 0.f, -25.f * side));
}

enum class Car { Sedan, Police, Pickup };

// A car on four wheels: body, cabin (a pickup's is a tall cab ahead of an open
// bed), lamps at the front; the police car carries a red and blue light bar.
void Motor(GameObject& at, Car kind, const engine::MaterialPtr& body, const engine::MaterialPtr& trim,
           const engine::MaterialPtr& tyre, const engine::MaterialPtr& lamp, const engine::MaterialPtr& siren) {
    const float wheel = 0.7f;
    for (float x : {-0.95f, 0.95f})
        for (float z : {-1.1f, 1.1f})
            Tilted(Shape("Wheel", at, "Cylinder", Vec3(x, kGround + wheel * 0.5f, z), Vec3(wheel, 0.15f, wheel), tyre),
                   Vec3(0.f, 0.f, 90.f));
    const float sill = kGround + 0.3f, bodyHeight = 0.6f;
    Shape("Body", at, "Cube", Vec3(0.f, sill + bodyHeight * 0.5f, 0.f), Vec3(1.9f, bodyHeight, 3.5f), body);
    const float roofBase = sill + bodyHeight;
    if (kind == Car::Pickup) {
        Shape("Cab", at, "Cube", Vec3(0.f, roofBase + 0.45f, 0.75f), Vec3(1.8f, 0.9f, 1.3f), trim);
        Shape("BedFloor", at, "Cube", Vec3(0.f, roofBase + 0.05f, -0.85f), Vec3(1.7f, 0.1f, 1.7f), tyre);
    } else {
        Shape("Cabin", at, "Cube", Vec3(0.f, roofBase + 0.27f, -0.2f), Vec3(1.6f, 0.55f, 1.8f), trim);
    }
    for (float x : {-0.65f, 0.65f})
        Shape(x < 0 ? "LampLeft" : "LampRight", at, "Cube", Vec3(x, sill + 0.35f, 1.76f), Vec3(0.35f, 0.16f, 0.04f),
              lamp);
    if (kind == Car::Police)
        for (float x : {-0.35f, 0.35f})
            Shape(x < 0 ? "SirenRed" : "SirenBlue", at, "Cube", Vec3(x, roofBase + 0.63f, -0.2f),
                  Vec3(0.6f, 0.18f, 0.3f), x < 0 ? siren : trim);
}

struct RunnerLooks {
    engine::MaterialPtr tyre = Paint("Tyre", Color(0.08f, 0.08f, 0.09f));
    engine::MaterialPtr lamp = Glow("Headlamp", Color(1.f, 0.95f, 0.7f));
    engine::MaterialPtr sirenRed = Glow("SirenRed", Color(0.95f, 0.1f, 0.1f));
    engine::MaterialPtr sirenBlue = Glow("SirenBlue", Color(0.15f, 0.3f, 1.f));

    static engine::MaterialPtr Glow(const std::string& name, const Color& c) {
        auto m = Paint(name, c);
        m->SetColor("_EmissionColor", c * 0.6f);
        return m;
    }
};

// Running obstacles face +z as templates; the pool turns them to face the runner.
engine::PrefabPtr Hostile(const std::string& name, const char* sound, engine::MaterialPtr a, engine::MaterialPtr b) {
    return engine::MakePrefab(name, [a, b, sound](GameObject& root) {
        root.SetTag("Obstacle");
        // Deep enough to hold both ray origins of the mover, so its own volume never blocks them.
        HazardVolume(root, Vec3(0.f, 0.75f, 0.f), Vec3(1.2f, 1.5f, 1.6f));
        Tiger(Holder(root), a, b);
        root.AddComponent<EnemyScript>();
        root.AddComponent<PlaySoundNearPlayer>()->animalName = sound;
    });
}

// A runner on the road: a hazard (tagged, with a hit volume) or a harmless one (looks, motion and sound).
engine::PrefabPtr Mover(const std::string& name, const char* sound, float speed, bool hazard, Vec3 volume,
                        std::function<void(GameObject&)> look) {
    return engine::MakePrefab(name, [sound, speed, hazard, volume, look](GameObject& root) {
        if (hazard) {
            root.SetTag("Obstacle");
            HazardVolume(root, Vec3(0.f, 0.75f, 0.f), volume);
        }
        look(Holder(root));
        root.AddComponent<NoEnemyScript>()->moveSpeed = speed;
        root.AddComponent<PlaySoundNearPlayer>()->animalName = sound;
    });
}

engine::PrefabPtr Vehicle(const std::string& name, const char* sound, float speed, bool hazard, Car kind,
                          engine::MaterialPtr a, engine::MaterialPtr b, const RunnerLooks& parts) {
    return Mover(name, sound, speed, hazard, Vec3(2.f, 1.5f, 3.5f), [=](GameObject& at) {
        Motor(at, kind, a, b, parts.tyre, parts.lamp, kind == Car::Police ? parts.sirenRed : parts.lamp);
    });
}

engine::PrefabPtr Animal(const std::string& name, const char* sound, float speed, float build, bool antlers,
                         engine::MaterialPtr coat, engine::MaterialPtr mane) {
    return Mover(name, sound, speed, false, Vec3(0.f),
                 [=](GameObject& at) { Grazer(at, coat, mane, build, antlers); });
}

engine::PrefabPtr Flier(engine::MaterialPtr a, engine::MaterialPtr b) {
    return engine::MakePrefab("UfoFlier", [a, b](GameObject& root) {
        root.SetTag("Obstacle");
        HazardVolume(root, Vec3(0.f), Vec3(3.f, 1.f, 3.f));
        GameObject& at = Holder(root);
        // A flat saucer, a glowing dome on top and a ring of lights round its rim.
        Shape("Hull", at, "Sphere", Vec3(0.f), Vec3(3.f, 0.6f, 3.f), a);
        Shape("Dome", at, "Sphere", Vec3(0.f, 0.3f, 0.f), Vec3(1.3f, 0.9f, 1.3f), b);
        for (int i = 0; i < 6; ++i) {
            const float angle = static_cast<float>(i) * 1.0471976f;  // 60 degrees
            Shape("Light" + std::to_string(i), at, "Sphere", Vec3(1.35f * std::cos(angle), 0.f, 1.35f * std::sin(angle)),
                  Vec3(0.25f), b);
        }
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
    const RunnerLooks parts;
    running->R_obstalces = {
        Hostile("RunningTiger", "Tiger", fur, stripes),
        Vehicle("RunningCar", "Car1", 9.f, true, Car::Sedan, paintRed, paintWhite, parts),
        Vehicle("RunningPolice", "Police", 10.f, true, Car::Police, paintBlue, paintWhite, parts),
    };
    flying->flying_obs = {
        Flier(Paint("UfoHull", Color(0.6f, 0.65f, 0.7f)), RunnerLooks::Glow("UfoGlow", Color(0.3f, 0.9f, 0.4f)))};

    // Harmless: no trigger volume, only their looks, motion and sound.
    auto* spawner = b.Create("RunningNoEnemy", root)->AddComponent<RunningNoEnemy>();
    auto coat = Paint("HorseCoat", Color(0.45f, 0.28f, 0.15f));
    auto deer = Paint("DeerCoat", Color(0.70f, 0.50f, 0.30f));
    spawner->runnerTemplates = {
        Animal("Horse", "Horse", 7.f, 1.f, false, coat, Paint("HorseMane", Color(0.15f, 0.10f, 0.07f))),
        Animal("Deer", "Deer", 7.f, 0.85f, true, deer, Paint("Antler", Color(0.90f, 0.85f, 0.75f))),
        Vehicle("Car2", "Car2", 8.f, false, Car::Pickup, paintWhite, paintRed, parts),
    };
    b.Create("RandomExplosion", root)->AddComponent<RandomExplosion>();

    // Storage for every copy the pools make (a biome change adds the new
    // biome's copies while the old ones still run) and for the one harmless
    // runner sent at a time.
    for (const auto* list : {&ground->spread, &ground->jumpObstacle, &ground->slideObstacle, &ground->ShakeFallObstacles})
        for (const engine::PrefabPtr& t : *list) b.world.Prewarm(t, ObstacleReuser::kCopiesPerTemplate);
    for (const engine::PrefabPtr& t : running->R_obstalces) b.world.Prewarm(t, RunningObstacle::kCopies);
    for (const engine::PrefabPtr& t : spawner->runnerTemplates) b.world.Prewarm(t, 1);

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
