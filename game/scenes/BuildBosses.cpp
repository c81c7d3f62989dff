// Scene data of the bosses: the scheduler and its four hidden bosses, each in
// a look of its own (a purple bat with wide wings, a green slime dome, a white
// long-eared rabbit, a grey saucer with a green dome), their minions, the
// slime's laser, the UFO's platforms, lava floor and missiles, the reward
// chest, and the flying saucers' shooters. A boss's trigger volume reaches
// down to the shots' height wherever it flies, and the bat and slime keep a
// positive offset ahead so that shots reach them. The bat, slime and rabbit
// draw through a skinned-mesh child whose material carries "_AddColor" for
// the hit flash. Minions, the laser, the rabbit's body and the lava hit the
// runner through the hit handler.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Button.h"
#include "game/bosses/BatBoss.h"
#include "game/bosses/BatMinion.h"
#include "game/bosses/BossManager.h"
#include "game/bosses/GoldItem.h"
#include "game/bosses/HomingMissile.h"
#include "game/bosses/LavaFloor.h"
#include "game/bosses/RabbitBoss.h"
#include "game/bosses/SlimeBoss.h"
#include "game/bosses/SlimeMinion.h"
#include "game/bosses/UFOBoss.h"
#include "game/bosses/UFOShooter.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"
#include "game/scenes/PlaceholderLooks.h"
#include "game/track/FlyingObstacles.h"
#include "game/track/LightingManager.h"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

constexpr int kGroundLayer = 8;  // the layer the runner stands on
constexpr int kLavaTiles = 12;
constexpr float kLavaTile = 10.f;  // units along the track

// The boss's main body: a skinned mesh whose own material takes the hit tint.
GameObject* SkinnedBody(GameObject& boss, const char* mesh, const Vec3& pos, const Vec3& size,
                        const engine::MaterialPtr& material) {
    GameObject* body = engine::CreateGameObject("Body", &boss.transform());
    body->transform().SetLocalPosition(pos);
    body->transform().SetLocalScale(size);
    body->AddComponent<engine::MeshFilter>()->meshName = mesh;
    auto* skin = body->AddComponent<engine::SkinnedMeshRenderer>();
    skin->meshName = mesh;
    skin->rootBone = &body->transform();
    skin->SetSharedMaterial(material);
    return body;
}

engine::BoxCollider* Volume(GameObject& go, const Vec3& center, const Vec3& size) {
    auto* box = go.AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
    box->SetCenter(center);
    box->SetSize(size);
    return box;
}

engine::Animator* States(GameObject& go, std::initializer_list<const char*> states) {
    auto* anim = go.AddComponent<engine::Animator>();
    for (const char* s : states) anim->AddState(s);
    anim->SetDefaultState(*states.begin());
    return anim;
}

engine::MaterialPtr TintPaint(const std::string& name, const Color& c) {
    auto m = Paint(name, c);
    m->SetColor(BossBase::kTint, Color::white());
    return m;
}

engine::PrefabPtr Missile() {
    auto shell = Paint("MissileShell", Color(0.85f, 0.15f, 0.1f), Color(0.6f, 0.1f, 0.f));
    auto fin = Paint("MissileFin", Color(0.95f, 0.8f, 0.2f));
    return engine::MakePrefab("HomingMissile", [shell, fin](GameObject& root) {
        Shape("Shell", root, "Capsule", Vec3(0.f), Vec3(0.5f, 0.5f, 1.4f), shell);
        Shape("Fin", root, "Cube", Vec3(0.f, 0.f, 0.6f), Vec3(1.f, 0.1f, 0.3f), fin);
        auto* sphere = root.AddComponent<engine::SphereCollider>();
        sphere->SetIsTrigger(true);
        sphere->SetRadius(0.8f);
        root.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        root.AddComponent<HomingMissile>();
    });
}

engine::PrefabPtr BatMinionTemplate() {
    auto fur = Paint("BatMinionFur", Color(0.3f, 0.12f, 0.4f));
    auto wing = Paint("BatMinionWing", Color(0.15f, 0.05f, 0.2f));
    return engine::MakePrefab("BatMinion", [fur, wing](GameObject& root) {
        root.SetTag("Obstacle");  // the runner's shots knock it out of the air
        Shape("Body", root, "Sphere", Vec3(0.f, 0.5f, 0.f), Vec3(0.8f), fur);
        Shape("Wings", root, "Cube", Vec3(0.f, 0.6f, 0.f), Vec3(2.2f, 0.1f, 0.5f), wing);
        Volume(root, Vec3(0.f, 0.5f, 0.f), Vec3(1.6f, 1.2f, 1.f));
        attachObstacleHit(root);
        root.AddComponent<BatMinion>();
    });
}

engine::PrefabPtr SlimeMinionTemplate() {
    auto goo = Paint("SlimeMinionGoo", Color(0.35f, 0.85f, 0.3f));
    return engine::MakePrefab("SlimeMinion", [goo](GameObject& root) {
        root.SetTag("SlimeObstacle");
        Shape("Body", root, "Sphere", Vec3(0.f, 0.45f, 0.f), Vec3(1.2f, 0.9f, 1.2f), goo);
        Volume(root, Vec3(0.f, 0.5f, 0.f), Vec3(1.2f, 1.f, 1.2f));
        attachObstacleHit(root);
        root.AddComponent<SlimeMinion>();
    });
}

// Along the fire point's forward, at the runner's height.
engine::PrefabPtr Laser() {
    auto beam = Paint("LaserBeam", Color(0.4f, 1.f, 0.3f), Color(0.3f, 0.9f, 0.2f));
    return engine::MakePrefab("SlimeLaser", [beam](GameObject& root) {
        Shape("Beam", root, "Cube", Vec3(0.f, 0.f, 20.f), Vec3(0.6f, 0.6f, 40.f), beam);
        Volume(root, Vec3(0.f, 0.f, 20.f), Vec3(0.8f, 1.2f, 40.f));
        attachObstacleHit(root);
    });
}

// A surface the runner lands on: a solid box on the ground layer.
engine::PrefabPtr Platform() {
    auto stone = Paint("PlatformStone", Color(0.55f, 0.55f, 0.65f));
    auto rim = Paint("PlatformRim", Color(0.2f, 0.8f, 0.9f), Color(0.1f, 0.4f, 0.45f));
    return engine::MakePrefab("ParkourPlatform", [stone, rim](GameObject& root) {
        root.SetLayer(kGroundLayer);
        auto* solid = root.AddComponent<engine::BoxCollider>();
        solid->SetSize(Vec3(4.f, 0.6f, 4.f));
        Shape("Slab", root, "Cube", Vec3(0.f), Vec3(4.f, 0.6f, 4.f), stone)->SetLayer(kGroundLayer);
        Shape("Rim", root, "Cube", Vec3(0.f, 0.32f, 0.f), Vec3(4.2f, 0.06f, 4.2f), rim)->SetLayer(kGroundLayer);
    });
}

engine::PrefabPtr Chest() {
    auto wood = Paint("ChestWood", Color(0.55f, 0.32f, 0.12f));
    auto gold = Paint("ChestGold", Color(1.f, 0.8f, 0.2f), Color(0.5f, 0.4f, 0.05f));
    return engine::MakePrefab("GoldItem", [wood, gold](GameObject& root) {
        Shape("Box", root, "Cube", Vec3(0.f, -0.9f, 0.f), Vec3(2.f, 1.2f, 1.4f), wood);
        Shape("Lid", root, "Cube", Vec3(0.f, -0.2f, 0.f), Vec3(2.1f, 0.3f, 1.5f), gold);
        // Down to the road so the runner on the centre line touches it.
        Volume(root, Vec3(0.f, -1.f, 0.f), Vec3(4.f, 3.f, 2.f));
        root.AddComponent<GoldItem>();
        // Room for the effects played on it (a reused copy keeps it).
        root.transform().ReserveChildren(root.transform().childCount() + 2);
    });
}

GameObject* Boss(GameSceneBuilder& b, GameObject& parent, const char* name) {
    GameObject* boss = b.Create(name, &parent);
    boss->SetActive(false);
    return boss;
}

}  // namespace

void buildBosses(GameSceneBuilder& b) {
    GameObject* root = b.Create("Bosses");
    auto* scheduler = b.Create("BossManager", root)->AddComponent<BossManager>();
    scheduler->isBossOn = true;
    scheduler->waitTime = 15;

    engine::Transform* runner = b.playerRoot ? &b.playerRoot->transform() : nullptr;
    const engine::PrefabPtr missile = Missile();
    const engine::PrefabPtr chest = Chest();

    {  // Bat: a purple body with wide dark wings, flying over the road ahead.
        GameObject* go = Boss(b, *root, "BatBoss");
        go->transform().SetPosition(Vec3(0.f, 0.f, 40.f));
        SkinnedBody(*go, "Sphere", Vec3(0.f, 2.2f, 0.f), Vec3(3.2f, 3.f, 2.6f),
                    TintPaint("BatFur", Color(0.45f, 0.15f, 0.6f)));
        auto wing = Paint("BatWing", Color(0.18f, 0.06f, 0.25f));
        Shape("WingLeft", *go, "Cube", Vec3(-3.6f, 2.8f, 0.f), Vec3(4.5f, 0.5f, 2.2f), wing);
        Shape("WingRight", *go, "Cube", Vec3(3.6f, 2.8f, 0.f), Vec3(4.5f, 0.5f, 2.2f), wing);
        Shape("EarLeft", *go, "Cube", Vec3(-0.9f, 4.1f, 0.f), Vec3(0.5f, 1.2f, 0.5f), wing);
        Shape("EarRight", *go, "Cube", Vec3(0.9f, 4.1f, 0.f), Vec3(0.5f, 1.2f, 0.5f), wing);
        // Reaches the shots' height from the road and from its flight at 15.
        Volume(*go, Vec3(0.f, -6.f, 0.f), Vec3(7.f, 20.f, 4.f));
        // The animator comes first: enabled after the boss, it would enter its
        // default state over the entry's animation and the rain's cross-fade.
        engine::Animator* anim = States(*go, {"bat_spawn", "bat_attack", "bat_die"});
        auto* bat = go->AddComponent<BatBoss>();
        bat->batAnim = anim;
        bat->player = runner;
        bat->offsetFromPlayer = Vec3(3.f, 0.f, 40.f);
        bat->missileTemplate = missile;
        bat->batMinionTemplate = BatMinionTemplate();
        bat->goalItemTemplate = chest;
        b.world.Prewarm(bat->batMinionTemplate, BatBoss::kBatCount);  // one rain is alive at once
        scheduler->bosses.emplace_back(go);
    }
    {  // Slime: a wide green dome with dark eyes, sliding ahead of the runner.
        GameObject* go = Boss(b, *root, "SlimeBoss");
        go->transform().SetPosition(Vec3(0.f, 0.f, 30.f));
        SkinnedBody(*go, "Sphere", Vec3(0.f, 1.6f, 0.f), Vec3(4.5f, 3.2f, 3.5f),
                    TintPaint("SlimeGoo", Color(0.25f, 0.8f, 0.25f)));
        auto eye = Paint("SlimeEye", Color(0.05f, 0.1f, 0.05f));
        Shape("EyeLeft", *go, "Sphere", Vec3(-0.8f, 2.2f, -1.6f), Vec3(0.5f), eye);
        Shape("EyeRight", *go, "Sphere", Vec3(0.8f, 2.2f, -1.6f), Vec3(0.5f), eye);
        Volume(*go, Vec3(0.f, 1.5f, 0.f), Vec3(5.f, 3.f, 3.f));
        GameObject* fire = b.Create("FirePoint", go);
        fire->transform().SetLocalPosition(Vec3(0.f, 1.f, -2.f));
        fire->transform().SetLocalEulerAngles(Vec3(0.f, 180.f, 0.f));  // toward the runner
        engine::Animator* anim = States(*go, {"slime_spawn", "Boss_attack", "slime_die"});
        auto* slime = go->AddComponent<SlimeBoss>();
        slime->SlimeAnim = anim;
        slime->player = runner;
        slime->offsetFromPlayer = Vec3(3.f, 0.f, 30.f);
        slime->laserTemplate = Laser();
        slime->firePoint = &fire->transform();
        slime->slimeMinionTemplate = SlimeMinionTemplate();
        slime->goalItemTemplate = chest;
        // Summons overlap: every one the list can hold.
        b.world.Prewarm(slime->slimeMinionTemplate, engine::World::kFreeCopiesPerPrefab);
        b.world.Prewarm(slime->laserTemplate, 2);
        scheduler->bosses.emplace_back(go);
    }
    {  // Rabbit: a tall white body with long pink-lined ears, leaping into the lane.
        GameObject* go = Boss(b, *root, "RabbitBoss");
        go->transform().SetPosition(Vec3(0.f, 0.f, 40.f));
        SkinnedBody(*go, "Capsule", Vec3(0.f, 1.5f, 0.f), Vec3(1.8f, 1.5f, 1.6f),
                    TintPaint("RabbitFur", Color(0.95f, 0.95f, 0.92f)));
        auto ear = Paint("RabbitEar", Color(0.95f, 0.6f, 0.7f));
        Shape("EarLeft", *go, "Capsule", Vec3(-0.45f, 3.6f, 0.f), Vec3(0.35f, 0.9f, 0.25f), ear);
        Shape("EarRight", *go, "Capsule", Vec3(0.45f, 3.6f, 0.f), Vec3(0.35f, 0.9f, 0.25f), ear);
        // Its body: the shots' target and a hazard to the runner; the leap switches it.
        Volume(*go, Vec3(0.f, 1.5f, 0.f), Vec3(2.4f, 3.f, 2.f));
        attachObstacleHit(*go);
        engine::Animator* anim = States(*go, {"rabbit_spawn", "rabbit_move", "rabbit_die"});
        auto* rabbit = go->AddComponent<RabbitBoss>();
        rabbit->rabbitAnim = anim;
        rabbit->player = runner;
        rabbit->goalItemTemplate = chest;
        scheduler->bosses.emplace_back(go);
    }
    {  // UFO: a wide grey saucer with a green dome and lights, hovering high.
        GameObject* go = Boss(b, *root, "UFOBoss");
        go->transform().SetPosition(Vec3(0.f, 10.f, 60.f));
        auto hull = Paint("UfoBossHull", Color(0.6f, 0.62f, 0.7f));
        hull->SetColor(BossBase::kTint, Color::white());
        Shape("Hull", *go, "Sphere", Vec3(0.f), Vec3(7.f, 1.2f, 7.f), hull);
        Shape("Dome", *go, "Sphere", Vec3(0.f, 0.8f, 0.f), Vec3(2.6f, 1.8f, 2.6f),
              Paint("UfoBossDome", Color(0.3f, 0.95f, 0.5f), Color(0.1f, 0.5f, 0.2f)));
        auto light = Paint("UfoBossLight", Color(1.f, 0.9f, 0.3f), Color(0.8f, 0.6f, 0.1f));
        for (int i = 0; i < 4; ++i)
            Shape("Light" + std::to_string(i), *go, "Sphere",
                  Vec3(i % 2 ? 0.f : (i ? -3.f : 3.f), -0.3f, i % 2 ? (i == 1 ? 3.f : -3.f) : 0.f), Vec3(0.5f),
                  light);
        // From just above its centre down to the road at every hover height (5 to 15).
        Volume(*go, Vec3(0.f, -7.5f, 0.f), Vec3(6.f, 16.f, 6.f));
        GameObject* lava = b.Create("LavaFloor", root);
        lava->transform().SetPosition(Vec3(0.f, 0.f, 0.f));
        // In short tiles: the world's bend moves each corner, and one 120-unit
        // slab would run straight between its two ends, under the bent road.
        auto molten = Paint("Lava", Color(1.f, 0.35f, 0.05f), Color(0.9f, 0.25f, 0.f));
        for (int i = 0; i < kLavaTiles; ++i)
            Shape("Lava" + std::to_string(i), *lava, "Cube",
                  Vec3(0.f, 0.05f, -30.f + kLavaTile * (static_cast<float>(i) + 0.5f)), Vec3(14.f, 0.05f, kLavaTile),
                  molten);
        Volume(*lava, Vec3(0.f, 0.3f, 30.f), Vec3(14.f, 0.6f, 120.f));
        attachObstacleHit(*lava);  // the runner is hurt where it touches down on the lava
        auto* floor = lava->AddComponent<LavaFloor>();
        floor->player = runner;
        States(*lava, {"LavaIn", "LavaOut"});
        lava->SetActive(false);
        engine::Animator* anim = States(*go, {"ufo_spawn", "ufo_died"});
        auto* ufo = go->AddComponent<UFOBoss>();
        ufo->ufoAnim = anim;
        ufo->player = runner;
        ufo->platformTemplate = Platform();
        ufo->missileTemplate = missile;
        ufo->goalItemTemplate = chest;
        b.world.Prewarm(ufo->platformTemplate, UFOBoss::kMaxPlatforms);
        ufo->lavaFloor = lava;
        scheduler->bosses.emplace_back(go);
    }

    // The flying saucers of the flying pool may each fire one missile.
    if (auto* flying = b.world.FindObjectOfType<FlyingObstacles>(true); flying && !flying->flying_obs.empty()) {
        const engine::PrefabPtr saucer = flying->flying_obs.front();
        flying->flying_obs.front() = engine::MakePrefab(saucer->name, [saucer, missile](GameObject& go) {
            saucer->build(go);
            go.AddComponent<UFOShooter>()->missileTemplate = missile;
        });
        b.world.Prewarm(flying->flying_obs.front(), FlyingObstacles::kCopies);
    }
    // The missiles of a boss's volleys and of the saucers that fire meanwhile,
    // and the one chest a fight leaves.
    b.world.Prewarm(missile, 8);
    b.world.Prewarm(chest, 1);
    if (auto* lighting = b.world.FindObjectOfType<Kelmori::LightingManager>(true)) lighting->bossManager = scheduler;

    b.Require(runner != nullptr, "the player root (the bosses' player)");
    b.Require(b.world.FindObjectOfType<FlyingObstacles>(true) != nullptr, "FlyingObstacles (its saucers' shooters)");
    b.Require(b.world.FindObjectOfType<Kelmori::LightingManager>(true) != nullptr,
              "LightingManager (its boss flag)");
}

}  // namespace game
