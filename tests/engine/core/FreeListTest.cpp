// Reuse of destroyed prefab copies' storage: a reused copy is a new object in
// every way that can be observed, and handles to the old one stay empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

std::vector<std::string>* gLog = nullptr;
Event<int>* gHits = nullptr;

void Note(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

// A shot as the game makes them: tuned by the template, changed while it flies.
struct Shot : Component {
    float speed = 1.f;
    int hits = 0;
    int ticks = 0;
    int heard = 0;
    std::vector<int> trail;
    void Awake() override { Note("Awake " + std::to_string(hits)); }
    void OnEnable() override {
        Note("OnEnable");
        if (gHits) gHits->Add(this, &Shot::OnHit);
    }
    void Start() override { Note("Start"); }
    void OnDisable() override {
        if (gHits) gHits->Remove(this, &Shot::OnHit);
    }
    void OnHit(int) { ++heard; }
};

struct Extra : Component {};

Routine Tick(Shot* self) {
    for (;;) {
        ++self->ticks;
        co_await NextFrame();
    }
}

class FreeListTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog = &log;
        gHits = &hits;
        world.BuildScene("s", [](World&) {});
    }
    void TearDown() override {
        gLog = nullptr;
        gHits = nullptr;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0 / 120);
    }
    // Destroyed at the end of the frame, then kept.
    void DestroyNow(GameObject* go) {
        world.Destroy(go);
        Frames(1);
    }
    std::vector<std::string> log;
    Event<int> hits;
    World world;
    PrefabPtr shot = MakePrefab("Shot", [](GameObject& root) {
        root.AddComponent<Shot>()->speed = 5.f;
        root.AddComponent<BoxCollider>()->SetIsTrigger(true);
        World::current().CreateGameObject("Trail", &root.transform())->SetTag("Trail");
    });
};

TEST_F(FreeListTest, AReusedCopyIsBuiltAndWokenAsANewOne) {
    GameObject* first = Instantiate(shot, Vec3(1, 2, 3), QuatIdentity());
    Shot* s = first->GetComponent<Shot>();
    // Everything a copy gathers in its life: changed fields, a grown vector,
    // a routine, a delayed call, a component and a child added later, a layer.
    s->speed = 99.f;
    s->hits = 7;
    s->trail.assign(100, 1);
    StartRoutine(*s, Tick(s));
    int lateCalls = 0;
    Invoke(*s, "Expire", 0.5f, [&] { ++lateCalls; });
    first->AddComponent<Extra>();
    first->SetLayer(5);
    first->SetTag("Fired");
    world.CreateGameObject("Spark", &first->transform());
    first->transform().GetChild(0)->SetLocalPosition(Vec3(0, 4, 0));
    const size_t colliders = world.GetSystem<PhysicsWorld>().colliderCount();
    DestroyNow(first);
    EXPECT_EQ(world.freeCopyCount(*shot), 1u);
    EXPECT_EQ(world.GetSystem<PhysicsWorld>().colliderCount(), colliders - 1);

    log.clear();
    GameObject* second = Instantiate(shot, Vec3(0, 0, 7), QuatIdentity());
    EXPECT_EQ(second, first) << "the kept object is reused";
    EXPECT_EQ(world.freeCopyCount(*shot), 0u);
    Shot* t = second->GetComponent<Shot>();
    EXPECT_EQ(t, s) << "the kept component's memory is reused";
    EXPECT_EQ(log, (std::vector<std::string>{"Awake 0", "OnEnable"}));
    EXPECT_EQ(t->speed, 5.f);
    EXPECT_EQ(t->hits, 0);
    EXPECT_TRUE(t->trail.empty());
    EXPECT_EQ(second->name(), "Shot(Clone)");
    EXPECT_EQ(second->tag(), "Untagged");
    EXPECT_EQ(second->layer(), 0);
    EXPECT_EQ(second->GetComponent<Extra>(), nullptr);
    EXPECT_EQ(second->components().size(), 3u);
    ASSERT_EQ(second->transform().childCount(), 1);
    EXPECT_EQ(second->transform().GetChild(0)->gameObject().tag(), "Trail");
    EXPECT_EQ(second->transform().GetChild(0)->localPosition(), Vec3(0.f));
    EXPECT_EQ(second->transform().position(), Vec3(0, 0, 7));
    EXPECT_EQ(world.GetSystem<PhysicsWorld>().colliderCount(), colliders) << "registered once, as a new collider";

    Frames(70);  // past the old copy's delayed call
    EXPECT_EQ(log, (std::vector<std::string>{"Awake 0", "OnEnable", "Start"}));
    EXPECT_EQ(t->ticks, 0) << "the old copy's routine must not run on the new one";
    EXPECT_EQ(lateCalls, 0) << "the old copy's delayed call must not fire";
    hits.Invoke(1);
    EXPECT_EQ(t->heard, 1) << "subscribed once, by the new copy";
}

TEST_F(FreeListTest, HandlesToADestroyedCopyStayEmptyWhenItsStorageIsReused) {
    GameObject* first = Instantiate(shot);
    Ref<GameObject> oldObject(first);
    Ref<Shot> oldShot(first->GetComponent<Shot>());
    Ref<Component> oldAsComponent(oldShot);
    Ref<Transform> oldChild(first->transform().GetChild(0));
    DestroyNow(first);
    GameObject* second = Instantiate(shot);
    ASSERT_EQ(second, first);
    EXPECT_FALSE(oldObject);
    EXPECT_FALSE(oldShot);
    EXPECT_FALSE(oldAsComponent);
    EXPECT_FALSE(oldChild);
    EXPECT_EQ(oldObject.get(), nullptr);
    // A destroy through an old handle reaches nothing.
    world.Destroy(oldObject.get());
    Ref<GameObject> fresh(second);
    Ref<Shot> freshShot(second->GetComponent<Shot>());
    Frames(1);
    EXPECT_TRUE(fresh);
    EXPECT_TRUE(freshShot);
    EXPECT_FALSE(oldShot);
}

TEST_F(FreeListTest, EachPrefabKeepsAtMostItsBound) {
    const size_t over = World::kFreeCopiesPerPrefab + 8;
    std::vector<GameObject*> made;
    for (size_t i = 0; i < over; ++i) made.push_back(Instantiate(shot));
    for (GameObject* go : made) world.Destroy(go);
    Frames(1);
    EXPECT_EQ(world.freeCopyCount(*shot), World::kFreeCopiesPerPrefab);

    // Each copy takes one kept copy's storage while there is one.
    const std::set<GameObject*> old(made.begin(), made.end());
    for (size_t i = 0; i < over; ++i) {
        GameObject* copy = Instantiate(shot);
        const bool fromList = i < World::kFreeCopiesPerPrefab;
        EXPECT_TRUE(!fromList || old.count(copy) == 1) << i;
        EXPECT_EQ(world.freeCopyCount(*shot), fromList ? World::kFreeCopiesPerPrefab - i - 1 : 0) << i;
    }
    EXPECT_EQ(world.FindObjectsOfType<Shot>().size(), over);
}

// Hooks that destroy or make copies while copies are destroyed and reused.
struct Respawner : Component {
    static inline PrefabPtr prefab;
    static inline int awakes = 0;
    static inline bool destroySelfInAwake = false;
    static inline bool respawnOnDestroy = false;
    void Awake() override {
        ++awakes;
        if (destroySelfInAwake) {
            destroySelfInAwake = false;
            World::current().DestroyImmediate(&gameObject());
        }
    }
    void OnDestroy() override {
        if (!respawnOnDestroy) return;
        respawnOnDestroy = false;
        Instantiate(prefab);
    }
};

TEST_F(FreeListTest, HooksMayDestroyAndMakeCopiesWhileStorageIsKeptAndReused) {
    Respawner::prefab = MakePrefab("Respawner", [](GameObject& root) {
        root.AddComponent<Respawner>();
        World::current().CreateGameObject("Body", &root.transform())->AddComponent<Shot>();
    });
    Respawner::awakes = 0;
    // OnDestroy makes a copy of the prefab being destroyed: a new one, alive.
    Respawner::respawnOnDestroy = true;
    GameObject* first = Instantiate(Respawner::prefab);
    DestroyNow(first);
    ASSERT_EQ(world.FindObjectsOfType<Respawner>().size(), 1u);
    EXPECT_NE(world.FindObjectsOfType<Respawner>()[0], nullptr);
    EXPECT_EQ(world.freeCopyCount(*Respawner::prefab), 1u);

    // A reused copy destroying itself at once in Awake goes back to the list.
    Respawner::destroySelfInAwake = true;
    Ref<GameObject> gone(Instantiate(Respawner::prefab));
    EXPECT_FALSE(gone);
    EXPECT_EQ(world.freeCopyCount(*Respawner::prefab), 1u);

    // A copy destroyed twice in a frame, and one destroyed with its parent copy.
    GameObject* twice = Instantiate(Respawner::prefab);
    world.Destroy(twice);
    world.Destroy(twice);
    GameObject* parent = Instantiate(Respawner::prefab);
    Instantiate(shot, &parent->transform());
    world.Destroy(parent);
    Frames(1);
    EXPECT_EQ(world.freeCopyCount(*Respawner::prefab), 2u);
    EXPECT_EQ(world.freeCopyCount(*shot), 1u);
    EXPECT_EQ(world.FindObjectsOfType<Respawner>().size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<Shot>().size(), 1u);
    EXPECT_EQ(Respawner::awakes, 5);
    Frames(2);
    Respawner::prefab.reset();
}

TEST_F(FreeListTest, ASceneLoadEmptiesTheLists) {
    SceneRegistry::Register(70, "Range", [](World&) {});
    DestroyNow(Instantiate(shot));
    ASSERT_EQ(world.freeCopyCount(*shot), 1u);
    world.LoadSceneNow("Range");
    EXPECT_EQ(world.freeCopyCount(*shot), 0u);
    SceneRegistry::Clear();
}


// A scene loaded additively, unloaded and loaded again (the biomes): the second
// build takes the first one's storage, and what it makes is new in every way a
// game can see; a prefab copy in the scene still goes to its prefab's list.
TEST_F(FreeListTest, AnAdditiveSceneLoadedAgainTakesItsStorageAsNewObjects) {
    SceneRegistry::Register(71, "Yard", [this](World& w) {
        GameObject* root = w.CreateGameObject("Yard");
        root->AddComponent<Shot>()->speed = 3.f;
        w.CreateGameObject("Post", &root->transform())->AddComponent<BoxCollider>();
        Instantiate(shot);
    });
    auto find = [&](const char* name) {
        GameObject* found = nullptr;
        world.ForEachObject([&](GameObject& go) {
            if (go.name() == name) found = &go;
        });
        return found;
    };
    SceneManager::LoadSceneAsync("Yard", LoadSceneMode::Additive);
    Frames(1);
    GameObject* yard = find("Yard");
    ASSERT_NE(yard, nullptr);
    Shot* s = yard->GetComponent<Shot>();
    s->hits = 7;
    yard->SetTag("Seen");
    yard->transform().SetPosition(Vec3(5, 0, 0));
    const Ref<Shot> old(*s);
    const size_t colliders = world.GetSystem<PhysicsWorld>().colliderCount();

    SceneManager::UnloadSceneAsync(SceneManager::GetSceneByName("Yard"));
    Frames(1);
    EXPECT_TRUE(world.sceneStorageKept("Yard"));
    EXPECT_EQ(world.freeCopyCount(*shot), 1u) << "the copy in the scene is kept for its prefab";
    EXPECT_EQ(world.GetSystem<PhysicsWorld>().colliderCount(), colliders - 2);

    log.clear();
    SceneManager::LoadSceneAsync("Yard", LoadSceneMode::Additive);
    Frames(1);
    EXPECT_FALSE(world.sceneStorageKept("Yard"));
    EXPECT_EQ(world.freeCopyCount(*shot), 0u);
    GameObject* again = find("Yard");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, yard) << "the kept object is reused";
    EXPECT_FALSE(old) << "a handle to the unloaded scene's component stays empty";
    Shot* t = again->GetComponent<Shot>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->hits, 0);
    EXPECT_EQ(t->speed, 3.f);
    EXPECT_EQ(again->tag(), "Untagged");
    EXPECT_EQ(again->transform().position(), Vec3(0.f));
    EXPECT_EQ(again->sceneId(), SceneManager::GetSceneByName("Yard").handle());
    ASSERT_EQ(again->transform().childCount(), 1);
    EXPECT_EQ(again->transform().GetChild(0)->gameObject().name(), "Post");
    EXPECT_EQ(world.GetSystem<PhysicsWorld>().colliderCount(), colliders);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Awake 0"), 2) << "the scene's and the copy's shots wake anew";
    SceneRegistry::Clear();
}

// Storage made ready before play: nothing of it is ever seen (no hook runs, no
// collider or listener registers, no object or scene is found), asked during a
// build it waits for the build, and the first copies and the first additive
// load take it as they take a destroyed copy's.
TEST_F(FreeListTest, PreparedStorageIsNeverSeenAndServesTheFirstCopiesAndLoad) {
    auto live = [&] {
        int n = 0;
        world.ForEachObject([&](GameObject&) { ++n; });
        return n;
    };
    const int before = live();
    const size_t colliders = world.GetSystem<PhysicsWorld>().colliderCount();
    world.Prewarm(shot, 3);
    world.Prewarm(shot, 2);
    EXPECT_EQ(world.freeCopyCount(*shot), 3u);
    world.Prewarm(shot, World::kFreeCopiesPerPrefab + 5);
    EXPECT_EQ(world.freeCopyCount(*shot), World::kFreeCopiesPerPrefab) << "bounded as any list";
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(live(), before);
    EXPECT_EQ(world.GetSystem<PhysicsWorld>().colliderCount(), colliders);
    EXPECT_EQ(world.FindWithTag("Trail"), nullptr);
    hits.Invoke(1);

    GameObject* first = Instantiate(shot);
    EXPECT_EQ(world.freeCopyCount(*shot), World::kFreeCopiesPerPrefab - 1);
    EXPECT_EQ(first->GetComponent<Shot>()->speed, 5.f);
    EXPECT_EQ((std::vector<std::string>{"Awake 0", "OnEnable"}), log);
    hits.Invoke(1);
    EXPECT_EQ(first->GetComponent<Shot>()->heard, 1) << "a copy built on prepared storage listens once woken";
    EXPECT_EQ(world.GetSystem<PhysicsWorld>().colliderCount(), colliders + 1);

    // Asked by a scene's builder: done once that build has finished, after
    // the load has emptied the lists.
    SceneRegistry::Register(72, "Range", [this](World& w) {
        w.CreateGameObject("Stand");
        w.Prewarm(shot, 2);
        w.PrewarmScene("Yard");
        w.PrewarmScene("Nowhere");
    });
    SceneRegistry::Register(73, "Yard", [this](World& w) {
        w.CreateGameObject("Yard")->AddComponent<Shot>()->speed = 3.f;
        Instantiate(shot);
    });
    log.clear();
    world.LoadSceneNow("Range");
    EXPECT_EQ(world.freeCopyCount(*shot), 2u) << "the scene's own copy among the two asked";
    EXPECT_TRUE(world.sceneStorageKept("Yard"));
    EXPECT_FALSE(SceneManager::GetSceneByName("Yard").IsValid()) << "a prepared scene is not loaded";
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_TRUE(log.empty()) << log.front();

    SceneManager::LoadSceneAsync("Yard", LoadSceneMode::Additive);
    Frames(1);
    EXPECT_FALSE(world.sceneStorageKept("Yard"));
    EXPECT_EQ(world.freeCopyCount(*shot), 1u) << "the scene's copy took one";
    GameObject* yard = world.Find("Yard");
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ(yard->GetComponent<Shot>()->speed, 3.f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Awake 0"), 2) << "the scene's and the copy's shots wake once";

    // A builder that throws leaves nothing behind: no object, no storage.
    SceneRegistry::Register(74, "Broken", [](World& w) {
        w.CreateGameObject("Half");
        throw std::runtime_error("missing piece");
    });
    world.PrewarmScene("Broken");
    EXPECT_EQ(world.Find("Half"), nullptr);
    EXPECT_FALSE(world.sceneStorageKept("Broken"));
    EXPECT_FALSE(SceneManager::GetSceneByName("Broken").IsValid());
    SceneRegistry::Clear();
}

}  // namespace
