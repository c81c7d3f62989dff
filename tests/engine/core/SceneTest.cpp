// Scene loads, reloads, additive loads and persistent objects.
#include <gtest/gtest.h>

#include "engine/core/World.h"

using namespace engine;

namespace {

// Queues scene loads, reloads and unloads through SceneManager, then steps a World to see when
// they take effect and which objects survive. The fixture registers two scene builders, and a
// static count of Awake calls shows how often "Game" was built. LoadSceneNow works at once, while
// the other requests need a Frames call before their result can be checked. The count and the
// registry are shared by the whole process, so SetUp resets the one and TearDown clears the other.
struct Counter : Component {
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Counter::awakes = 0;
        SceneRegistry::Register(1, "Game", [](World& w) {
            w.CreateGameObject("Level")->AddComponent<Counter>();
        });
        // The tests reach this scene by its name, while "Game" is loaded by its index 1.
        SceneRegistry::Register(-1, "Biome", [](World& w) { w.CreateGameObject("Segment (1)"); });
    }
    void TearDown() override { SceneRegistry::Clear(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0 / 120);
    }
    World world;
};

TEST_F(SceneTest, ReloadAppliesAtEndOfFrameAndKeepsPersistentObjects) {
    world.LoadSceneNow(1);
    EXPECT_EQ(Counter::awakes, 1);
    GameObject* keeper = world.CreateGameObject("AudioManager");
    world.DontDestroyOnLoad(keeper);
    // A Ref turns false once its object is destroyed, so it can be tested after the reload, where
    // the raw pointer could not be used.
    Ref<GameObject> keep(keeper), level(world.Find("Level"));
    ASSERT_TRUE(level);
    SceneManager::ReloadActiveScene();
    EXPECT_TRUE(level) << "not before the end of the frame";
    Frames(1);
    EXPECT_FALSE(level);
    EXPECT_TRUE(keep);
    // One Awake comes from LoadSceneNow and one from the rebuilt "Level", which makes 2.
    EXPECT_EQ(Counter::awakes, 2);
    EXPECT_NE(world.Find("Level"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
}

TEST_F(SceneTest, AdditiveLoadIsDoneAfterAFrameAndUnloadRemovesItsObjects) {
    world.LoadSceneNow(1);
    AsyncOperationPtr op = SceneManager::LoadSceneAsync("Biome", LoadSceneMode::Additive);
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDone);
    EXPECT_FALSE(SceneManager::GetSceneByName("Biome").isLoaded());
    Frames(1);
    EXPECT_TRUE(op->isDone);
    Scene biome = SceneManager::GetSceneByName("Biome");
    ASSERT_TRUE(biome.isLoaded());
    EXPECT_EQ(biome.GetRootGameObjects().size(), 1u);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Game") << "an additive load leaves the active scene";
    AsyncOperationPtr un = SceneManager::UnloadSceneAsync(biome);
    Frames(1);
    EXPECT_TRUE(un->isDone);
    EXPECT_FALSE(SceneManager::GetSceneByName("Biome").isLoaded());
    EXPECT_FALSE(biome.IsValid()) << "an unloaded scene's handle is no longer valid";
    EXPECT_EQ(world.Find("Segment (1)"), nullptr);

    // Operations are handed out again only once nobody holds them: the two
    // kept here stay done while the next load runs.
    AsyncOperationPtr again = SceneManager::LoadSceneAsync("Biome", LoadSceneMode::Additive);
    EXPECT_NE(again, op);
    EXPECT_NE(again, un);
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(un->isDone);
    EXPECT_FALSE(again->isDone);
    // Only the address is kept, for a comparison. Resetting "un" then gives up the handle, while
    // "op" and "again" stay held and so cannot be the operation that comes back.
    AsyncOperation* released = un.get();
    un.reset();
    Frames(1);
    ASSERT_TRUE(again->isDone);
    AsyncOperationPtr next = SceneManager::UnloadSceneAsync(SceneManager::GetSceneByName("Biome"));
    EXPECT_EQ(next.get(), released) << "a released operation is reused";
    EXPECT_FALSE(next->isDone) << "and starts afresh";
}

TEST_F(SceneTest, SingleLoadAlsoClearsAdditiveScenes) {
    world.LoadSceneNow(1);
    SceneManager::LoadSceneAsync("Biome", LoadSceneMode::Additive);
    Frames(1);
    SceneManager::LoadScene(1);
    Frames(1);
    EXPECT_EQ(world.Find("Segment (1)"), nullptr);
    EXPECT_FALSE(SceneManager::GetSceneByName("Biome").isLoaded());
}

TEST_F(SceneTest, UnknownSceneIsAnErrorNotACrash) {
    world.LoadSceneNow(1);
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere", LoadSceneMode::Additive), nullptr);
    // No scene is registered under 7, and the failed request must leave the current scene standing
    // instead of clearing it first.
    SceneManager::LoadScene(7);
    Frames(1);
    EXPECT_NE(world.Find("Level"), nullptr);
}

}  // namespace
