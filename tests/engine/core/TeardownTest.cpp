// Destruction combined with a second destruction or a scene change in the
// same frame, and components destroyed on their own while they still have
// routines and delayed calls. The faults these guard against read freed
// memory: they show under the asan preset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

// Has a pending delayed call and a running routine that touch its own state.
class Cooldown : public Component {
public:
    int* fired = nullptr;
    int ticks = 0;
    void Arm(int& counter) {
        fired = &counter;
        Invoke(*this, "ResetCooldown", 0.05f, [this] { ++*fired; });
        StartRoutine(*this, Tick());
    }
    Routine Tick() {
        for (;;) {
            co_await NextFrame();
            ++ticks;
            ++*fired;
        }
    }
};

// Creates objects while it is torn down, enough to make the object list grow.
class Spawner : public Component {
public:
    void OnDisable() override { Spawn("SpawnedOnDisable"); }
    void OnDestroy() override { Spawn("SpawnedOnDestroy"); }

private:
    static void Spawn(const char* name) {
        for (int i = 0; i < 200; ++i) World::current().CreateGameObject(name);
    }
};

class TeardownTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneRegistry::Register(1, "Game", [](World& w) {
            w.CreateGameObject("Enemy")->AddComponent<Cooldown>();
            w.CreateGameObject("Pool");
            w.CreateGameObject("Level");
        });
        world.LoadSceneNow(1);
    }
    void TearDown() override { SceneRegistry::Clear(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0 / 100);
    }
    World world;
};

struct SecondTeardownCase {
    const char* label;
    bool destroyWholeObject;  // else only the component
    bool thenReload;          // else destroy another object
};

TEST_F(TeardownTest, DelayedCallHostGoneThenSecondTeardownInTheSameFrame) {
    const SecondTeardownCase cases[] = {
        {"component, then another object", false, false},
        {"component, then a reload", false, true},
        {"object, then a reload", true, true},
        {"object, then another object", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        world.LoadSceneNow(1);
        int fired = 0;
        Cooldown* cooldown = world.Find("Enemy")->GetComponent<Cooldown>();
        cooldown->Arm(fired);
        Frames(1);
        ASSERT_EQ(fired, 1) << "the routine runs";
        fired = 0;
        if (c.destroyWholeObject)
            world.Destroy(&cooldown->gameObject());
        else
            world.Destroy(cooldown);
        if (c.thenReload)
            SceneManager::ReloadActiveScene();
        else
            world.Destroy(world.Find("Pool"));
        Frames(1);  // its routine still steps in this frame, before the end-of-frame teardown
        fired = 0;
        Frames(10);
        EXPECT_EQ(fired, 0) << "neither the delayed call nor the routine outlives its host";
        EXPECT_EQ(world.Find("Pool") != nullptr, c.thenReload);
    }
}

struct ComponentDestroyCase {
    const char* label;
    bool immediate;
};

TEST_F(TeardownTest, DestroyingOneComponentStopsOnlyTheRoutinesItStarted) {
    for (const auto& c : {ComponentDestroyCase{"end of frame", false}, ComponentDestroyCase{"immediate", true}}) {
        SCOPED_TRACE(c.label);
        world.LoadSceneNow(1);
        GameObject* enemy = world.Find("Enemy");
        auto* doomed = enemy->GetComponent<Cooldown>();
        auto* sibling = enemy->AddComponent<Cooldown>();
        int doomedCount = 0, siblingCount = 0, objectCount = 0;
        doomed->Arm(doomedCount);
        sibling->Arm(siblingCount);
        auto onObject = [&]() -> Routine {
            for (;;) {
                co_await NextFrame();
                ++objectCount;
            }
        };
        RoutineHandle hosted = StartRoutine(*enemy, onObject());
        Frames(1);
        if (c.immediate)
            world.DestroyImmediate(doomed);
        else
            world.Destroy(doomed);
        Frames(3);
        EXPECT_LE(doomedCount, 2) << "at most the frame of an end-of-frame destroy";
        int after = doomedCount;
        Frames(3);
        EXPECT_EQ(doomedCount, after);
        EXPECT_EQ(siblingCount, 8) << "the sibling's routine (7 frames) and delayed call (1) go on";
        EXPECT_EQ(objectCount, 7);
        EXPECT_TRUE(hosted.running());
        EXPECT_EQ(enemy->GetComponents<Cooldown>().size(), 1u);
    }
}

TEST_F(TeardownTest, ReloadSurvivesObjectsCreatedByTeardownHooks) {
    world.Find("Enemy")->AddComponent<Spawner>();  // the first object: the pass goes on after it
    SceneManager::ReloadActiveScene();
    Frames(1);
    EXPECT_EQ(world.Find("SpawnedOnDisable"), nullptr) << "made in the scene being cleared: cleared with it";
    EXPECT_EQ(world.Find("SpawnedOnDestroy"), nullptr);
    EXPECT_NE(world.Find("Level"), nullptr) << "the scene is built again";
    EXPECT_EQ(world.Find("Enemy")->GetComponent<Spawner>(), nullptr);
}

}  // namespace
