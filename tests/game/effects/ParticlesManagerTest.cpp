// The effects service: keyed table, spawn poses, followers and lifetimes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/ParticlesManager.h"
#include "game/track/ParticleCurver.h"

using namespace engine;
using game::ParticlesManager;

namespace {

// The count is static so that it outlives the copies carrying the component. It also carries over
// from one test to the next, which is why SetUp sets it back to 0.
struct DestroyCounter : Component {
    static inline int destroyed = 0;
    void OnDestroy() override { ++destroyed; }
};

// Root system of 1 s whose particles live at most 2 s: 3.5 s in all.
PrefabPtr RootSystem(const std::string& name) {
    // The system sits on the root itself, which is where the cases differ from ChildSystemOnly.
    // Its 1 s of emission plus 2 s of particle life make 3 s, and the lifetime cases expect the
    // copy to stay half a second beyond that.
    return MakePrefab(name, [](GameObject& root) {
        auto* system = root.AddComponent<ParticleSystem>();
        system->duration = 1.f;
        system->startLifetimeMax = 2.f;
        root.AddComponent<DestroyCounter>();
    });
}

// The root has no ParticleSystem of its own, only its child does. The lifetime cases expect such a
// copy to get the fixed time of the operation used, not one worked out from the child's system.
PrefabPtr ChildSystemOnly(const std::string& name) {
    return MakePrefab(name, [](GameObject& root) {
        World::current().CreateGameObject("Sparks", &root.transform())->AddComponent<ParticleSystem>();
    });
}

class ParticlesManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The operation registry is global, so leftovers of an earlier test go first. This has to
        // come before BuildScene, because the service made there registers its operations, and
        // clearing later would remove them.
        Operations::Clear();
        DestroyCounter::destroyed = 0;
        world.BuildScene("t", [&](World& w) {
            parent = w.CreateGameObject("Runner");
            // This local pointer hides the fixture's member of the same name. The member is filled
            // from Instance() once the scene is built, which also proves that the service made
            // itself the current one.
            auto* service = w.CreateGameObject("ParticlesManager")->AddComponent<ParticlesManager>();
            // The two "FireWork" rows use prefabs with different names, so a test can tell from a
            // copy's name which row was chosen.
            service->particles = {
                {"Timed", RootSystem("Timed")},
                {"Plain", ChildSystemOnly("Plain")},
                {"FireWork", MakePrefab("FireWorkA", [](GameObject&) {})},
                {"FireWork", MakePrefab("FireWorkB", [](GameObject&) {})},
            };
        });
        service = ParticlesManager::Instance();
        ASSERT_TRUE(service);
    }
    void TearDown() override { Operations::Clear(); }

    // Takes an absolute world time, not a duration, so callers add their own start time. The 1e-9
    // absorbs rounding in the summed steps and avoids one step too many. The clock can overshoot
    // by up to one step, about 0.008 s, well inside the 0.05 s margin of the lifetime test.
    void StepTo(double seconds) {
        while (world.time().time + 1e-9 < seconds) world.Step(1.0 / 120);
    }

    // Members are destroyed in reverse order, so the world declared first goes last, after the
    // references into it.
    World world;
    LogCapture log;
    Ref<GameObject> parent;
    Ref<ParticlesManager> service;
};

enum class Op { PlayEffect, PlayEffectParented, ByScale, ByScaleWithParent };

struct LifetimeCase {
    Op op;
    const char* key;
    double lifetime;  // seconds
};

// Runs one of the four spawn calls with the same position and turn, then looks the copy up by
// name, as the calls' results are not used. The key must be in the table, because the template's
// name is read without a null check. Callers let the previous copy of a template go before
// spawning it again, or the name could match the old one.
GameObject* Spawn(ParticlesManager& s, Op op, const std::string& key, Transform* parent) {
    const Vec3 at(1.f, 2.f, 30.f);
    const Quat turn = QuatFromEuler(Vec3(0.f, 90.f, 0.f));
    switch (op) {
        case Op::PlayEffect: s.PlayEffect(key, at); break;
        case Op::PlayEffectParented: s.PlayEffect(key, at, turn, parent); break;
        case Op::ByScale: s.PlayEffectByScale(key, at, turn, Vec3(5.f)); break;
        case Op::ByScaleWithParent: s.PlayEffectByScaleWithParent(key, at, turn, Vec3(2.f), parent, false); break;
    }
    return World::current().Find(s.GetEffectTemplate(key)->name + "(Clone)");
}

TEST_F(ParticlesManagerTest, CopyLivesForItsSystemOrTheOperationsFallback) {
    // "Timed" gives 3.5 s whichever call spawned it. "Plain" has no system on its root and shows
    // the fallback of each operation: 15 s for the plain PlayEffect and 3 s for the other three.
    const LifetimeCase cases[] = {
        {Op::PlayEffect, "Timed", 3.5},         {Op::PlayEffectParented, "Timed", 3.5},
        {Op::ByScale, "Timed", 3.5},            {Op::ByScaleWithParent, "Timed", 3.5},
        {Op::PlayEffect, "Plain", 15.0},        {Op::PlayEffectParented, "Plain", 3.0},
        {Op::ByScale, "Plain", 3.0},            {Op::ByScaleWithParent, "Plain", 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " op " + std::to_string(static_cast<int>(c.op)));
        // The world clock runs on through all the cases, so each lifetime is measured from its own
        // spawn.
        const double start = world.time().time;
        Ref<GameObject> copy = Spawn(*service, c.op, c.key, &parent->transform());
        ASSERT_TRUE(copy);
        // Checks both sides of the deadline. With a lifetime of 3.5 s, the copy must still be
        // there 3.45 s after its spawn and be gone at 3.55 s.
        StepTo(start + c.lifetime - 0.05);
        EXPECT_TRUE(copy) << "removed too early";
        StepTo(start + c.lifetime + 0.05);
        EXPECT_FALSE(copy);
    }
}

struct PoseCase {
    Op op;
    bool parented;
    bool follower;
    Vec3 scale;
};

TEST_F(ParticlesManagerTest, SpawnPoseParentScaleAndFollower) {
    // Moving the parent to z = 10 makes the position check meaningful. A copy placed at world z =
    // 30 has a local z of 20 under it; if 30 were taken as the local position, the copy would end
    // up at 40.
    parent->transform().SetPosition(Vec3(0.f, 0.f, 10.f));
    const PoseCase cases[] = {
        {Op::PlayEffect, false, true, Vec3(1.f)},
        {Op::PlayEffectParented, true, true, Vec3(1.f)},
        {Op::ByScale, false, true, Vec3(5.f)},
        {Op::ByScaleWithParent, true, false, Vec3(2.f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op));
        GameObject* copy = Spawn(*service, c.op, "Timed", &parent->transform());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->transform().parent() == &parent->transform(), c.parented);
        EXPECT_EQ(copy->GetComponent<game::ParticleCurver>() != nullptr, c.follower);
        EXPECT_EQ(copy->transform().localScale(), c.scale);
        const Vec3 p = copy->transform().position();
        EXPECT_NEAR(p.x, 1.f, 1e-4f);
        EXPECT_NEAR(p.z, 30.f, 1e-4f) << "the world pose is kept when parented";
        // All the cases spawn "Timed(Clone)", so this copy is removed and the world stepped before
        // the next lookup by that name.
        Destroy(copy);
        world.Step(1.0 / 120);
    }
    service->PlayEffectByScaleWithParent("Timed", Vec3(0.f), QuatIdentity(), Vec3(3.f), &parent->transform(), true);
    GameObject* bent = world.Find("Timed(Clone)");
    ASSERT_NE(bent, nullptr);
    EXPECT_NE(bent->GetComponent<game::ParticleCurver>(), nullptr) << "isCurve adds the follower";
}

TEST_F(ParticlesManagerTest, FirstRowOfAKeyWins) {
    ASSERT_TRUE(service->GetEffectTemplate("FireWork"));
    EXPECT_EQ(service->GetEffectTemplate("FireWork")->name, "FireWorkA");
    // The template lookup and the spawn are checked separately, so both must settle on the first
    // row. The null parent is accepted and still gives a copy.
    service->PlayEffectByScaleWithParent("FireWork", Vec3(0.f), QuatIdentity(), Vec3(2.f), nullptr, false);
    EXPECT_NE(world.Find("FireWorkA(Clone)"), nullptr);
    EXPECT_EQ(world.Find("FireWorkB(Clone)"), nullptr);
}

TEST_F(ParticlesManagerTest, MissingKeyWarnsOnlyForThePlainPlayEffect) {
    const size_t before = world.objectCount();
    service->PlayEffect("Nope", Vec3(0.f));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Particle with key 'Nope' not found!"));
    // Drops the warning just checked, so the count of 0 below covers the three calls that stay
    // silent.
    log.Clear();
    service->PlayEffect("Nope", Vec3(0.f), QuatIdentity(), &parent->transform());
    service->PlayEffectByScale("Nope", Vec3(0.f), QuatIdentity(), Vec3(5.f));
    service->PlayEffectByScaleWithParent("Nope", Vec3(0.f), QuatIdentity(), Vec3(2.f), nullptr, true);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(service->GetEffectTemplate("Nope"), nullptr);
    EXPECT_EQ(service->GetEffectTemplate("firework"), nullptr) << "keys are case-sensitive";
    EXPECT_EQ(world.objectCount(), before);
}

TEST_F(ParticlesManagerTest, CopyDestroyedWithItsParentBeforeItsTimer) {
    Ref<GameObject> copy = Spawn(*service, Op::PlayEffectParented, "Timed", &parent->transform());
    ASSERT_TRUE(copy);
    // At 1 s the copy is well short of its 3.5 s, so only the parent's destruction can remove it.
    // Going on to 5 s passes the moment when its own timer would have fired.
    StepTo(1.0);
    Destroy(parent.get());
    world.Step(1.0 / 120);
    EXPECT_FALSE(copy);
    EXPECT_EQ(DestroyCounter::destroyed, 1);
    StepTo(5.0);
    EXPECT_EQ(DestroyCounter::destroyed, 1) << "the pending timer must not destroy it again";
}

TEST_F(ParticlesManagerTest, SecondServiceDestroysItselfAndKeepsTheFirst) {
    GameObject* second = world.CreateGameObject("ParticlesManager2");
    // The raw pointer is of no use once the object is gone, so the check goes through a reference
    // that turns false.
    Ref<GameObject> secondRef(second);
    second->AddComponent<ParticlesManager>();
    world.Step(1.0 / 120);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(ParticlesManager::Instance(), service.get());
    EXPECT_TRUE(Operations::Has("ParticlesManager.PlayEffect")) << "the copy must not unregister the service";
}

TEST_F(ParticlesManagerTest, InvokeSpawnsByKeyAndRejectsBadArguments) {
    std::string error;
    EXPECT_TRUE(Operations::Call("ParticlesManager.PlayEffect", {"Timed", {0, 1, 2}}, &error)) << error;
    EXPECT_NE(world.Find("Timed(Clone)"), nullptr);
    // Through the registry the scale is a single number and the parent is given by object name.
    // "Runner" is found in the scene, while "NoSuchObject" below makes the call fail.
    EXPECT_TRUE(Operations::Call("ParticlesManager.PlayEffectByScaleWithParent",
                                 {"Plain", {0, 0, 0}, {0, 0, 0}, 2, "Runner", false}, &error))
        << error;
    GameObject* plain = world.Find("Plain(Clone)");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->transform().parent(), &parent->transform());
    EXPECT_TRUE(Operations::Call("ParticlesManager.PlayEffect", {"Nope", {0, 0, 0}}, &error))
        << "a missing key is a warning, not a failed step";
    // A string where a position belongs is rejected even though the key exists.
    EXPECT_FALSE(Operations::Call("ParticlesManager.PlayEffect", {"Timed", "here"}, &error));
    EXPECT_FALSE(Operations::Call("ParticlesManager.PlayEffectByScaleWithParent",
                                  {"Plain", {0, 0, 0}, {0, 0, 0}, 2, "NoSuchObject", false}, &error));
}

}  // namespace
