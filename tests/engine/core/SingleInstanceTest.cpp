// The scene-wide single instance: the first copy to wake keeps it, a later
// copy loses its whole object, and only the first copy's destruction clears it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/SingleInstance.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Claims a shared static instance in Awake and gives it up in OnDestroy, logging what Release
// answered. The fixture's scene builds two copies, so "First" wins the claim and "Second" loses
// its object at the end of the frame. The tests then destroy the winner or reload the scene and
// check who holds the instance.
struct Manager : Component {
    static inline SingleInstance<Manager> instance_;
    // Object name and what Release answered, in destruction order.
    static inline std::vector<std::pair<std::string, bool>> releases;
    bool persistent = false;
    bool claimed = false;
    // Only a copy that won its claim asks to persist, so a losing copy never outlives its scene
    // this way.
    void Awake() override {
        claimed = instance_.Claim(*this);
        if (claimed && persistent) DontDestroyOnLoad(&gameObject());
    }
    void OnDestroy() override {
        // The answer is true only for the copy that held the instance, so a loser's destruction is
        // logged as false.
        const bool released = instance_.Release(*this);
        releases.emplace_back(gameObject().name(), released);
    }
};

// Rides on a copy's object: it goes when the copy loses its claim.
struct Sibling : Component {};

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is static and would otherwise still hold the entries of an earlier test.
        Manager::releases.clear();
        SceneRegistry::Register(1, "Game", [](World& w) {
            // The flag is set after AddComponent returns, so it counts only because Awake waits
            // until the builder is done.
            w.CreateGameObject("First")->AddComponent<Manager>()->persistent = true;
            GameObject* second = w.CreateGameObject("Second");
            second->AddComponent<Manager>();
            second->AddComponent<Sibling>();
        });
        world.LoadSceneNow(1);
        first = world.Find("First");
        second = world.Find("Second");
        ASSERT_TRUE(first && second);
    }
    void TearDown() override { SceneRegistry::Clear(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0 / 120);
    }
    static Manager* Instance() { return Manager::instance_.get(); }
    World world;
    Ref<GameObject> first, second;
};

TEST_F(SingleInstanceTest, ALaterCopyLosesItsWholeObjectAtTheEndOfTheFrame) {
    ASSERT_NE(Instance(), nullptr);
    EXPECT_EQ(&Instance()->gameObject(), first.get());
    EXPECT_TRUE(first->GetComponent<Manager>()->claimed);
    EXPECT_FALSE(second->GetComponent<Manager>()->claimed);
    EXPECT_TRUE(second) << "destroyed at the end of the frame, not inside Awake";

    Frames(1);
    EXPECT_FALSE(second) << "the object goes, with its other components";
    ASSERT_NE(Instance(), nullptr);
    EXPECT_EQ(&Instance()->gameObject(), first.get()) << "the losing copy's destruction leaves the instance";
    EXPECT_EQ(Manager::releases, (std::vector<std::pair<std::string, bool>>{{"Second", false}}));
}

TEST_F(SingleInstanceTest, TheFirstCopysDestructionClearsItAndANewCopyTakesOver) {
    Frames(1);
    Destroy(first.get());
    EXPECT_NE(Instance(), nullptr) << "not before the end of the frame";
    Frames(1);
    EXPECT_EQ(Instance(), nullptr);
    EXPECT_EQ(Manager::releases.back(), (std::pair<std::string, bool>{"First", true}));

    // Outside a scene build, Awake has already run when AddComponent returns, so the claim can be
    // checked without a frame.
    Manager* next = world.CreateGameObject("Next")->AddComponent<Manager>();
    EXPECT_TRUE(next->claimed);
    EXPECT_EQ(Instance(), next);
}

TEST_F(SingleInstanceTest, APersistentInstanceOutlivesTheCopyARebuiltSceneBrings) {
    for (int reload = 0; reload < 2; ++reload) {
        SceneManager::ReloadActiveScene();
        // The first frame applies the reload, and the second leaves time for the end-of-frame
        // destruction of the copies that lost their claim.
        Frames(2);
        ASSERT_TRUE(first) << "reload " << reload;
        EXPECT_EQ(&Instance()->gameObject(), first.get()) << "reload " << reload;
        EXPECT_EQ(world.Find("Second"), nullptr) << "reload " << reload;
    }
    // Each load brings a First and a Second copy; none of them is the instance.
    for (const auto& [name, released] : Manager::releases) EXPECT_FALSE(released) << name;
    // The first load adds one losing "Second", and each of the two reloads adds a "First" and a
    // "Second": 1 + 2 + 2 = 5.
    EXPECT_EQ(Manager::releases.size(), 5u);
}

}  // namespace
