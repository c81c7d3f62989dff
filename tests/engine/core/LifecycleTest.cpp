// Creation order, activation, enable/disable, destroy and lookups.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

// Points at the running test's log between SetUp and TearDown and is null otherwise. The fixture's
// world is destroyed after TearDown, so a hook that runs during that destruction finds null and
// writes nothing.
std::vector<std::string>* gLog = nullptr;

void Note(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

// Writes its hooks as "id.Hook" into the shared log, so a test can compare the order across
// several components with one list. LateUpdate and FixedUpdate only count, which keeps them out of
// the exact log comparisons.
class Probe : public Component {
public:
    explicit Probe(std::string id) : id(std::move(id)) {}
    std::string id;
    int updates = 0, lates = 0, fixeds = 0;
    Ref<GameObject> peer;   // looked at in Awake to check that the scene was built first
    bool peerHadProbe = false;

    void Awake() override {
        Note(id + ".Awake");
        // Most tests leave peer unset, and the check skips it then. Where it is set, the lookup
        // runs inside Awake, so it records what the scene held at that moment and not what it held
        // after the build.
        if (peer) peerHadProbe = peer->GetComponent<Probe>() != nullptr;
    }
    void OnEnable() override { Note(id + ".OnEnable"); }
    void Start() override { Note(id + ".Start"); }
    void Update() override {
        // Only the first Update is logged. The log then has the same content after one frame or a
        // hundred, and updates holds the full number.
        if (updates == 0) Note(id + ".Update");
        ++updates;
    }
    void LateUpdate() override { ++lates; }
    void FixedUpdate() override { ++fixeds; }
    void OnDisable() override { Note(id + ".OnDisable"); }
    void OnDestroy() override { Note(id + ".OnDestroy"); }
};

// A component with no per-frame hook is never listed for them.
class Passive : public Component {};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
    // Each step is 1/120 s, so 120 frames make one second. The timing tests below work out their
    // frame counts from this.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(1.0 / 120);
    }
    std::vector<std::string> log;
    World world;
};

TEST_F(LifecycleTest, SceneIsBuiltBeforeAnyHookThenAwakeEnableObjectByObject) {
    Probe* a = nullptr;
    // The lambda creates everything first and the hooks run after it returns. Pointers needed
    // later are handed out through captured locals.
    world.BuildScene("s", [&](World& w) {
        GameObject* ga = w.CreateGameObject("A");
        GameObject* gb = w.CreateGameObject("B");
        a = ga->AddComponent<Probe>("a");
        a->peer = gb;  // B's component is added after A's: it must exist by A's Awake
        gb->AddComponent<Probe>("b");
        EXPECT_TRUE(log.empty()) << "no hook may run while the scene is built";
    });
    // Awake and OnEnable come as a pair for each object. If every Awake ran first, the log would
    // read a.Awake, b.Awake, a.OnEnable, b.OnEnable.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    EXPECT_TRUE(a->peerHadProbe);
    log.clear();
    Frames(1);
    // Start waits for the first frame, and both Starts come before either Update, so an Update can
    // count on the Start of the other component having run.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenFirstActivated) {
    GameObject* go = nullptr;
    world.BuildScene("s", [&](World& w) {
        go = w.CreateGameObject("Late");
        go->AddComponent<Probe>("late");
        // Switched off while the scene is still being built, so the object is inactive before its
        // first chance to wake.
        go->SetActive(false);
    });
    Frames(3);
    EXPECT_TRUE(log.empty()) << "an inactive object gets no hook";
    go->SetActive(true);
    // Both hooks run inside the SetActive call, with no frame in between. Start is not among them:
    // it waits for the next frame.
    EXPECT_EQ(log, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    Frames(1);
    EXPECT_EQ(log.back(), "late.Update");
    go->SetActive(false);
    go->SetActive(true);
    int awakes = 0;
    // Each comparison adds 1 or 0. Only Awake lines are counted because switching off and on again
    // may add other hooks to the log.
    for (auto& l : log) awakes += l == "late.Awake";
    EXPECT_EQ(awakes, 1) << "Awake runs once";
}

TEST_F(LifecycleTest, ChildOfInactiveParentStaysAsleepAndDisabledComponentGetsNoStart) {
    GameObject *parent = nullptr, *child = nullptr;
    Probe* off = nullptr;
    world.BuildScene("s", [&](World& w) {
        parent = w.CreateGameObject("P");
        // The child is never switched off itself. It is inactive only through its parent, which is
        // what activeInHierarchy reports.
        child = w.CreateGameObject("C", &parent->transform());
        child->AddComponent<Probe>("c");
        off = w.CreateGameObject("Off")->AddComponent<Probe>("off");
        // This disables the component while its object stays active. That is why "off" still gets
        // its Awake, while "c", under an inactive parent, logs nothing at all.
        off->SetEnabled(false);
        parent->SetActive(false);
    });
    EXPECT_FALSE(child->activeInHierarchy());
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"off.Awake"})) << "disabled: Awake but no OnEnable";
    EXPECT_EQ(off->updates, 0);
    off->SetEnabled(true);
    // Enabling makes up for the missed Start: one frame brings both Start and the first Update.
    Frames(1);
    EXPECT_EQ(off->updates, 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "off.Start"), log.end());
}

TEST_F(LifecycleTest, UpdateRunsOnlyForEnabledComponentsOnActiveObjects) {
    Probe* p = nullptr;
    Passive* q = nullptr;
    world.BuildScene("s", [&](World& w) {
        GameObject* go = w.CreateGameObject("X");
        p = go->AddComponent<Probe>("x");
        q = go->AddComponent<Passive>();
    });
    // phases() is a set of bits, one for each per-frame hook a component takes part in. Passive
    // overrides none of them and has 0; Probe overrides all three.
    EXPECT_EQ(q->phases(), 0u);
    EXPECT_EQ(p->phases(), kPhaseUpdate | kPhaseLateUpdate | kPhaseFixedUpdate);
    Frames(2);
    EXPECT_EQ(p->updates, 2);
    EXPECT_EQ(p->lates, 2);
    // The count is frozen in two separate ways: first by disabling the component, then, with the
    // component enabled again, by deactivating its object. Either one alone must be enough to stop
    // Update.
    p->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(p->updates, 2);
    p->SetEnabled(true);
    p->gameObject().SetActive(false);
    Frames(2);
    EXPECT_EQ(p->updates, 2);
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTimeAndStopAtTimeScaleZero) {
    Probe* p = nullptr;
    world.BuildScene("s", [&](World& w) { p = w.CreateGameObject("X")->AddComponent<Probe>("x"); });
    Frames(120);  // one second at 0.02 s per fixed step
    // One second divided by 0.02 s gives 50 fixed steps, spread over 120 frames, so some frames
    // run a fixed step and others run none.
    EXPECT_EQ(p->fixeds, 50);
    Time::SetTimeScale(0.f);
    int before = p->fixeds, updatesBefore = p->updates;
    double timeBefore = world.time().time;
    Frames(60);
    EXPECT_EQ(p->fixeds, before) << "no fixed step at time scale 0";
    EXPECT_EQ(p->updates, updatesBefore + 60) << "Update still runs";
    EXPECT_DOUBLE_EQ(world.time().time, timeBefore);
    // Update is still called while deltaTime is exactly 0, so an Update that divides by deltaTime
    // has to cope with zero.
    EXPECT_EQ(Time::deltaTime(), 0.f);
    Time::SetTimeScale(1.f);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndTwiceIsHarmless) {
    GameObject *go = nullptr, *child = nullptr;
    world.BuildScene("s", [&](World& w) {
        go = w.CreateGameObject("Doomed");
        go->AddComponent<Probe>("d");
        child = w.CreateGameObject("Kid", &go->transform());
        child->AddComponent<Probe>("k");
    });
    // After the frame only these Refs are asked about the objects. A Ref turns false once its
    // target is destroyed, which a raw pointer such as go or child cannot show.
    Ref<GameObject> ref(go), kid(child);
    Ref<Probe> probe(go->GetComponent<Probe>());
    log.clear();
    world.Destroy(go);
    world.Destroy(go);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    EXPECT_TRUE(log.empty());
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(kid) << "children go with their parent";
    EXPECT_FALSE(probe);
    int destroys = 0;
    for (auto& l : log) destroys += l.find("OnDestroy") != std::string::npos;
    // One OnDestroy for "d" and one for "k". A second Destroy call that queued the object again
    // would raise the count.
    EXPECT_EQ(destroys, 2);
    // OnDisable comes before OnDestroy for the same component.
    auto dis = std::find(log.begin(), log.end(), "d.OnDisable");
    auto des = std::find(log.begin(), log.end(), "d.OnDestroy");
    ASSERT_NE(dis, log.end());
    // Both iterators point into the same log, so the smaller one was logged earlier.
    EXPECT_LT(dis, des);
    // The Ref gives a null pointer by now, so this also checks that Destroy accepts null.
    world.Destroy(ref.get());  // destroyed: harmless
    Frames(1);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsScaledSeconds) {
    GameObject* go = nullptr;
    world.BuildScene("s", [&](World& w) { go = w.CreateGameObject("Later"); });
    Ref<GameObject> ref(go);
    world.Destroy(go, 0.5f);
    // 59 frames are about 0.492 s, just short of the half second, and two more make about 0.508 s.
    // The test does not look at frame 60, where rounding in the summed time could decide either
    // way.
    Frames(59);
    EXPECT_TRUE(ref);
    Frames(2);
    EXPECT_FALSE(ref);
}

// Keeps a static handle to the component that woke last. The static outlives each World, so it has
// to be a Ref: a plain pointer would still look valid after the component was destroyed.
struct Manager : Component {
    static inline Ref<Manager> Instance;
    void Awake() override { Instance = this; }
};

TEST_F(LifecycleTest, DestroyedInstanceReadsAsAbsentThroughRef) {
    world.BuildScene("s", [&](World& w) { w.CreateGameObject("M")->AddComponent<Manager>(); });
    ASSERT_TRUE(Manager::Instance);
    world.Destroy(&Manager::Instance->gameObject());
    Frames(1);
    EXPECT_FALSE(Manager::Instance);
    EXPECT_EQ(Manager::Instance.get(), nullptr);
}

TEST_F(LifecycleTest, InstantiateWakesAtOnceAndStartsBeforeFirstUpdate) {
    // The builder fills the template's root. The child is made through World::current(), because
    // the builder receives only the root object and no world.
    auto prefab = MakePrefab("Coin", [](GameObject& root) {
        root.AddComponent<Probe>("coin");
        root.GetComponent<Probe>();
        GameObject* model = World::current().CreateGameObject("Model", &root.transform());
        model->SetTag("Model");
    });
    world.BuildScene("s", [&](World&) {});
    GameObject* clone = Instantiate(prefab, Vec3(1, 2, 3), QuatIdentity());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->name(), "Coin(Clone)");
    EXPECT_EQ(clone->transform().position(), Vec3(1, 2, 3));
    EXPECT_NE(clone->transform().Find("Model"), nullptr);
    // Exactly one pair of hooks: making the prefab logged nothing, and the clone woke inside the
    // Instantiate call, before any frame.
    EXPECT_EQ(log, (std::vector<std::string>{"coin.Awake", "coin.OnEnable"}));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"coin.Awake", "coin.OnEnable", "coin.Start", "coin.Update"}));
}

// Records the world pose its object has when it wakes (followers that keep
// their enable position rely on it).
struct PoseProbe : Component {
    // Starting values that no case expects. If a hook did not run, the position stays far from
    // every expected one, and the all-zero rotation gives a dot product of 0 instead of 1.
    Vec3 awakePosition{-1.f}, enablePosition{-1.f};
    Quat awakeRotation{0.f, 0.f, 0.f, 0.f};
    void Awake() override {
        awakePosition = transform().position();
        awakeRotation = transform().rotation();
    }
    void OnEnable() override { enablePosition = transform().position(); }
};

// One way of calling Instantiate, with the world position that must come out. worldPositionStays
// decides whether the given position is read as a world position or as one relative to the parent.
struct PoseCase {
    const char* label;
    bool withParent;
    bool worldPositionStays;
    Vec3 expectedWorld;
};

TEST_F(LifecycleTest, InstantiatePlacesTheCopyBeforeItWakes) {
    auto prefab = MakePrefab("Follower", [](GameObject& root) {
        // No case expects this position, so a copy that wakes before it is placed gives itself
        // away.
        root.transform().SetPosition(Vec3(9, 9, 9));  // the template's own pose
        root.AddComponent<PoseProbe>();
    });
    GameObject* parent = nullptr;
    world.BuildScene("s", [&](World& w) {
        parent = w.CreateGameObject("Track");
        // The parent is moved but not turned, so a local position is simply added to it: z = 3
        // becomes 103. The rotation expected of the copy is the same in all cases for the same
        // reason.
        parent->transform().SetPosition(Vec3(0, 0, 100));
    });
    const Quat turned = QuatFromEuler(Vec3(0, 90, 0));
    const PoseCase cases[] = {
        {"no parent", false, true, Vec3(1, 2, 3)},
        {"parent, world pose kept", true, true, Vec3(1, 2, 3)},
        {"parent, local pose", true, false, Vec3(1, 2, 103)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameObject* copy = Instantiate(prefab, Vec3(1, 2, 3), turned, c.withParent ? &parent->transform() : nullptr,
                                       c.worldPositionStays);
        ASSERT_NE(copy, nullptr);
        auto* probe = copy->GetComponent<PoseProbe>();
        EXPECT_NEAR(glm::distance(probe->awakePosition, c.expectedWorld), 0.f, 1e-4f);
        EXPECT_NEAR(glm::distance(probe->enablePosition, c.expectedWorld), 0.f, 1e-4f);
        // A quaternion and its negative stand for the same rotation. The dot product of two unit
        // quaternions is then 1 or -1, and the absolute value accepts both.
        EXPECT_NEAR(std::abs(glm::dot(probe->awakeRotation, turned)), 1.f, 1e-4f);
        // Read again after waking: the position must be right not only in the hooks but also once
        // Instantiate has returned.
        EXPECT_NEAR(glm::distance(copy->transform().position(), c.expectedWorld), 0.f, 1e-4f);
    }
}

TEST_F(LifecycleTest, HierarchyWorldPoseAndPathLookup) {
    GameObject *a = nullptr, *b = nullptr, *c = nullptr;
    world.BuildScene("s", [&](World& w) {
        a = w.CreateGameObject("a");
        b = w.CreateGameObject("b", &a->transform());
        c = w.CreateGameObject("c", &b->transform());
    });
    a->transform().SetPosition(Vec3(10, 0, 0));
    a->transform().SetEulerAngles(Vec3(0, 90, 0));
    // One unit along b's local z. With a at x = 10 and turned by 90 degrees, b ends up at x = 10 +
    // 1 = 11 and z = 0.
    b->transform().SetLocalPosition(Vec3(0, 0, 1));
    Vec3 p = b->transform().position();
    EXPECT_NEAR(p.x, 11.f, 1e-5f);  // +z local turns into +x after a 90 degree yaw
    EXPECT_NEAR(p.z, 0.f, 1e-5f);
    // The path starts below the object searched, so "a" itself is not part of it. One missing name
    // makes the whole lookup null.
    EXPECT_EQ(a->transform().Find("b/c"), &c->transform());
    EXPECT_EQ(a->transform().Find("b/x"), nullptr);
    EXPECT_EQ(&c->transform().root(), &a->transform());
    // Re-parenting keeps the world position when asked to.
    Vec3 before = c->transform().position();
    // c sits at b's position, (11, 0, 0). Without a parent its local position equals its world
    // position, so the local value read below is also about (11, 0, 0).
    c->transform().SetParent(nullptr, true);
    EXPECT_NEAR(glm::length(c->transform().position() - before), 0.f, 1e-5f);
    Vec3 local = c->transform().localPosition();
    // The local (11, 0, 0) is now read under a, whose turn sends local +x to -z. The world
    // position becomes about (10, 0, -11), roughly 11 units from where it was.
    c->transform().SetParent(&a->transform(), false);
    EXPECT_EQ(c->transform().localPosition(), local) << "false keeps the local values";
    EXPECT_GT(glm::length(c->transform().position() - before), 1.f);
}

TEST_F(LifecycleTest, LookupsInChildrenAndByTag) {
    GameObject *root = nullptr, *hidden = nullptr;
    world.BuildScene("s", [&](World& w) {
        root = w.CreateGameObject("root");
        hidden = w.CreateGameObject("hidden", &root->transform());
        hidden->AddComponent<Probe>("h");
        hidden->SetActive(false);
        GameObject* tagged = w.CreateGameObject("t");
        tagged->SetTag("Player");
    });
    // Lookups skip inactive objects by default; passing true includes them. The same rule is
    // checked for the search below one object and for the search through the whole world.
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<Probe>(true), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Probe>(), nullptr);
    EXPECT_NE(world.FindObjectOfType<Probe>(true), nullptr);
    // ASSERT ends the test here on null, because the next line dereferences the result.
    ASSERT_NE(world.FindWithTag("Player"), nullptr);
    EXPECT_EQ(world.FindWithTag("Player")->name(), "t");
}

}  // namespace
