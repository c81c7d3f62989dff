/*
 * Checks when overlapping colliders lead to OnTriggerEnter, which sides hear it, and what happens
 * when a handler disables or destroys objects while events are being delivered. Most tests build
 * boxes that carry a TriggerLog, step the world and then read the recorded names; a hook in the
 * log lets a test act from inside the delivery. Moving or toggling an object reports nothing by
 * itself, so a test has to run a frame before it looks. The final test reads collider bounds
 * directly and needs no steps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

constexpr double kFixedFrame = 0.02;  // one frame = exactly one physics step

// Records the name of the other object for each event, then runs the optional hook. The name is
// stored first because a hook may destroy the object this component sits on.
struct TriggerLog : Component {
    std::vector<std::string> entered;
    std::function<void(Collider&)> onEnter;
    void OnTriggerEnter(Collider& other) override {
        entered.push_back(other.gameObject().name());
        if (onEnter) onEnter(other);
    }
};

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override { world.BuildScene("t", [](World&) {}); }

    // Trigger and body are separate switches because whether a pair reports depends on both. The
    // body is kinematic, so the box stays where the test puts it instead of being moved by forces.
    GameObject* Box(const std::string& name, Vec3 pos, bool trigger, bool body, Vec3 size = Vec3(1.f)) {
        GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(pos);
        if (body) go->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        go->AddComponent<TriggerLog>();
        return go;
    }
    // Dereferences without a check: only for objects that carry a TriggerLog, as those made by Box
    // do.
    static TriggerLog& Log(GameObject* go) { return *go->GetComponent<TriggerLog>(); }
    // With the default dt, n frames are n physics steps. A smaller dt lets a test look at frames
    // in which no step runs.
    void Frames(int n, double dt = kFixedFrame) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }

    World world;
};

// Flags for the two sides of a pair, and whether the pair is expected to report. A report goes to
// both sides or to neither.
struct PairCase {
    const char* label;
    bool aTrigger, aBody, bTrigger, bBody, bodyOnParentOfB;
    bool reports;
};

// A pair reports when at least one side is a trigger and at least one has a body, its own or on a
// parent. Two solids stay silent even with two bodies.
TEST_F(TriggerTest, PairTableReportsOnBothSidesOnlyForTriggerWithBody) {
    const PairCase cases[] = {
        {"trigger x solid, no body", true, false, false, false, false, false},
        {"trigger x solid, body on trigger", true, true, false, false, false, true},
        {"trigger x solid, body on solid", true, false, false, true, false, true},
        {"trigger x solid, bodies on both", true, true, false, true, false, true},
        {"trigger x trigger, body on one", true, false, true, true, false, true},
        {"solid x solid, bodies on both", false, true, false, true, false, false},
        {"trigger x solid, body on solid's parent", true, false, false, false, true, true},
    };
    float x = 0.f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Objects of earlier rows stay in the world, so each row moves 10 along x. Within a row
        // the unit boxes are 0.8 apart and overlap by 0.2.
        x += 10.f;
        GameObject* a = Box("A", Vec3(x, 0, 0), c.aTrigger, c.aBody);
        GameObject* b = Box("B", Vec3(x + 0.8f, 0, 0), c.bTrigger, c.bBody);
        if (c.bodyOnParentOfB) {
            // The only body of this pair sits on the parent, so the report depends on B's collider
            // being counted under it.
            GameObject* parent = world.CreateGameObject("BParent");
            parent->AddComponent<Rigidbody>();
            b->transform().SetParent(&parent->transform(), true);
        }
        Log(b).SetEnabled(false);  // disabled components hear triggers too
        // More than one step, so that an overlap which merely continues would show up as a surplus
        // entry.
        Frames(3);
        size_t expected = c.reports ? 1u : 0u;
        EXPECT_EQ(Log(a).entered.size(), expected);
        EXPECT_EQ(Log(b).entered.size(), expected);
        if (c.reports) {
            EXPECT_EQ(Log(a).entered[0], "B");
            EXPECT_EQ(Log(b).entered[0], "A");
        }
    }
}

// The box is a trigger, a body is present and the sphere overlaps the box, so only their sharing
// one object keeps the pair silent.
TEST_F(TriggerTest, CollidersOfOneObjectDoNotReportEachOther) {
    GameObject* a = Box("A", Vec3(0), true, true);
    a->AddComponent<SphereCollider>();
    Frames(2);
    EXPECT_TRUE(Log(a).entered.empty());
}

TEST_F(TriggerTest, EntersOncePerOverlapStartAndAgainAfterSeparation) {
    GameObject* player = Box("Player", Vec3(0), false, true);
    GameObject* coin = Box("Coin", Vec3(5, 0, 0), true, false);
    Frames(2);
    EXPECT_TRUE(Log(coin).entered.empty());

    player->transform().SetPosition(Vec3(4.5f, 0, 0));
    // The boxes now overlap by half a unit for five steps, which still counts as one start.
    Frames(5);
    EXPECT_EQ(Log(coin).entered.size(), 1u);
    EXPECT_EQ(Log(player).entered.size(), 1u);

    player->transform().SetPosition(Vec3(0));
    // The separation has to be seen by a step. Moving away and back without a frame in between
    // would look like one unbroken overlap.
    Frames(2);
    player->transform().SetPosition(Vec3(4.5f, 0, 0));
    Frames(2);
    EXPECT_EQ(Log(coin).entered.size(), 2u);
}

// Frame time adds up until it reaches a fixed step of 0.02 s, and overlaps are reported only then,
// even for objects created already overlapping.
TEST_F(TriggerTest, EnterComesInThePhysicsStepNotBefore) {
    Box("Player", Vec3(0), false, true);
    GameObject* gate = Box("Gate", Vec3(0.5f, 0, 0), true, false);  // created at run time
    EXPECT_TRUE(Log(gate).entered.empty());
    Frames(2, 1.0 / 120);  // 0.0167 s: no fixed step yet
    EXPECT_TRUE(Log(gate).entered.empty());
    Frames(1, 1.0 / 120);  // 0.025 s: the first step
    EXPECT_EQ(Log(gate).entered.size(), 1u);
}

TEST_F(TriggerTest, ReenabledInsideEntersInTheNextStepAndDisabledStaysSilent) {
    GameObject* player = Box("Player", Vec3(0), false, true);
    GameObject* wall = Box("Wall", Vec3(0.5f, 0, 0), true, false);
    Frames(1);
    ASSERT_EQ(Log(wall).entered.size(), 1u);

    auto* playerBox = player->GetComponent<BoxCollider>();
    // Switching a collider off ends its overlaps, so switching it on again inside the wall counts
    // as a new start.
    playerBox->SetEnabled(false);
    Frames(2);
    playerBox->SetEnabled(true);
    // Enabling reports nothing by itself; the second entry comes with the next step.
    EXPECT_EQ(Log(wall).entered.size(), 1u);
    Frames(1);
    EXPECT_EQ(Log(wall).entered.size(), 2u);

    // Switched off while away, brought in: nothing while off; object inactive likewise.
    playerBox->SetEnabled(false);
    player->transform().SetPosition(Vec3(-10, 0, 0));
    Frames(1);
    player->transform().SetPosition(Vec3(0));
    Frames(3);
    EXPECT_EQ(Log(wall).entered.size(), 2u);
    // Both changes happen before the next step, so no step sees the two active together and the
    // count stays at 2.
    playerBox->SetEnabled(true);
    wall->SetActive(false);
    Frames(2);
    EXPECT_EQ(Log(player).entered.size(), 2u);
    wall->SetActive(true);
    Frames(1);
    EXPECT_EQ(Log(player).entered.size(), 3u);
}

struct DestroyCase {
    const char* label;
    bool immediate;
};

// The player overlaps two coins in the same step, and whichever is told first destroys the other.
// The remaining pair must then be dropped for both sides, whether the object is gone at once or
// only marked for the end of the frame.
TEST_F(TriggerTest, DestroyingAnotherOverlapDuringDeliverySkipsItsPair) {
    for (DestroyCase c : {DestroyCase{"immediate", true}, DestroyCase{"end of frame", false}}) {
        SCOPED_TRACE(c.label);
        GameObject* player = Box("Player", Vec3(100, 0, 0), false, true);
        GameObject* coins[2] = {Box("Coin0", Vec3(100.5f, 0, 0), true, false),
                                Box("Coin1", Vec3(99.5f, 0, 0), true, false)};
        // Refs turn false once their object is destroyed, which the hooks and the clean-up below
        // depend on; the raw pointers would dangle.
        Ref<GameObject> coinRefs[2] = {coins[0], coins[1]};
        int picked = 0;
        for (int i = 0; i < 2; ++i) {
            Ref<GameObject> other = coinRefs[1 - i];
            // The Ref and the flag are captured by value because both loop variables end before
            // the hook runs; picked is shared by reference.
            Log(coins[i]).onEnter = [&, other, immediate = c.immediate](Collider&) {
                ++picked;
                if (!other) return;
                if (immediate)
                    world.DestroyImmediate(other.get());
                else
                    world.Destroy(other.get());
            };
        }
        Frames(2);
        EXPECT_EQ(picked, 1);
        // One entry, not two: the player does not hear about the destroyed coin either.
        EXPECT_EQ(Log(player).entered.size(), 1u);
        // The second row reuses the same positions, so the player and any surviving coin have to
        // go first.
        world.DestroyImmediate(player);
        for (auto& coin : coinRefs)
            if (coin) world.DestroyImmediate(coin.get());
        Frames(1);
    }
}

TEST_F(TriggerTest, HookDestroyingItsOwnObjectStopsDeliveryToIt) {
    GameObject* player = Box("Player", Vec3(0), false, true);
    GameObject* mine = Box("Mine", Vec3(0.5f, 0, 0), true, false);
    int secondCalls = 0;
    // A second log on the same object. Log(mine) below has to return the first one, whose hook
    // destroys the object before this one is reached.
    mine->AddComponent<TriggerLog>()->onEnter = [&](Collider&) { ++secondCalls; };
    Ref<GameObject> mineRef = mine;
    Log(mine).onEnter = [&](Collider&) { world.DestroyImmediate(mineRef.get()); };
    Frames(1);
    EXPECT_FALSE(mineRef);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(Log(player).entered.size(), 1u);  // the player's side came first
    // One more step, to show that the world still runs after an object vanished during delivery.
    Frames(1);
}

// What the handler told first does to the pair before the other side gets its turn.
enum class FirstHandlerAct { DeactivateSecond, DestroySecond, DisableSecondCollider, DeactivateItself };

struct SecondSideCase {
    const char* label;
    FirstHandlerAct act;
    bool secondTold;
};

// The second side is checked again after the first handler returns. It misses the event if it was
// deactivated, marked for destruction or had its collider disabled, but the first side leaving
// play does not silence it.
TEST_F(TriggerTest, SecondSideIsToldOnlyIfTheFirstHandlerLeftItInPlay) {
    const SecondSideCase cases[] = {
        {"second deactivated", FirstHandlerAct::DeactivateSecond, false},
        {"second pending destruction", FirstHandlerAct::DestroySecond, false},
        {"second's collider disabled", FirstHandlerAct::DisableSecondCollider, false},
        {"first deactivated itself", FirstHandlerAct::DeactivateItself, true},
    };
    float x = 0.f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        x += 50.f;
        // Built first, so told first.
        GameObject* coin = Box("Coin", Vec3(x, 0, 0), true, false);
        GameObject* player = Box("Player", Vec3(x + 0.5f, 0, 0), false, true);
        Ref<GameObject> coinRef = coin, playerRef = player;
        int told = 0;
        Log(player).onEnter = [&told](Collider&) { ++told; };
        Log(coin).onEnter = [&, act = c.act, coinRef, playerRef](Collider&) {
            switch (act) {
                case FirstHandlerAct::DeactivateSecond: playerRef->SetActive(false); break;
                // Destroy is deferred, so the player still exists when its turn comes; being
                // marked is enough to skip it.
                case FirstHandlerAct::DestroySecond: world.Destroy(playerRef.get()); break;
                case FirstHandlerAct::DisableSecondCollider: playerRef->GetComponent<BoxCollider>()->SetEnabled(false); break;
                case FirstHandlerAct::DeactivateItself: coinRef->SetActive(false); break;
            }
        };
        Frames(1);
        // Holds in every row and confirms that the coin's handler ran and could act on the player.
        EXPECT_EQ(Log(coin).entered, (std::vector<std::string>{"Player"}));
        EXPECT_EQ(told, c.secondTold ? 1 : 0);
        // The Refs are tested first because one of the rows has already destroyed the player by
        // the end of its frame.
        if (coinRef) world.DestroyImmediate(coinRef.get());
        if (playerRef) world.DestroyImmediate(playerRef.get());
    }
}

TEST_F(TriggerTest, ShrunkCapsulePassesUnderAndRegrowingEnters) {
    GameObject* runner = world.CreateGameObject("Runner");
    runner->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* capsule = runner->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(2.f);
    capsule->SetCenter(Vec3(0, 1, 0));
    auto* log = runner->AddComponent<TriggerLog>();
    Box("Bar", Vec3(0, 1.75f, 10), true, false, Vec3(4, 0.5f, 1));  // spans y 1.5..2

    // Less than twice the radius, so the shape becomes a sphere of radius 0.5: centred at y = 0.2
    // its top is at 0.7, well below the bar at 1.5.
    capsule->SetHeight(0.1f);
    capsule->SetCenter(Vec3(0, 0.2f, 0));
    EXPECT_NEAR(capsule->bounds().max().y, 0.7f, 1e-5f);
    // Half-unit moves with a step after each, so the runner is tested under the bar, which covers
    // z 9.5..10.5, and not just before and after it.
    for (float z = 0.f; z <= 10.f; z += 0.5f) {
        runner->transform().SetPosition(Vec3(0, 0, z));
        Frames(1);
    }
    EXPECT_TRUE(log->entered.empty());

    // Back to y 0..2 while standing under the bar. Nothing moves, so the change of shape alone
    // must start the overlap.
    capsule->SetHeight(2.f);
    capsule->SetCenter(Vec3(0, 1, 0));
    Frames(1);
    ASSERT_EQ(log->entered.size(), 1u);
    EXPECT_EQ(log->entered[0], "Bar");
}

// The zone's half width is 0.5 * 4 = 2 and the player's near side is at 1.8 - 0.5 = 1.3: inside
// the scaled zone, but outside an unscaled one that ends at 0.5.
TEST_F(TriggerTest, ScaledParentGrowsTheShape) {
    GameObject* parent = world.CreateGameObject("Big");
    parent->transform().SetLocalScale(Vec3(4.f));
    GameObject* zone = Box("Zone", Vec3(0), true, false);
    // False keeps the local values, so the parent's scale takes effect on the zone.
    zone->transform().SetParent(&parent->transform(), false);
    Box("Player", Vec3(1.8f, 0, 0), false, true);  // inside only when the zone is 4 wide
    Frames(1);
    EXPECT_EQ(Log(zone).entered.size(), 1u);
}

// A shape with its transform, and the world-space box expected around it; extents are half sizes.
struct BoundsCase {
    const char* label;
    int shape;  // 0 box, 1 sphere, 2 capsule
    Vec3 scale, euler, center;
    Vec3 expectCenter, expectExtents;
};

// The expected boxes follow from the default shapes. The sphere uses its largest scale factor on
// every axis, 0.5 * 3 = 1.5, and its centre moves to 1 * 3 = 3. The stretched capsule doubles its
// half height from 1 to 2 but keeps its radius of 0.5, because X and Z are not scaled.
TEST_F(TriggerTest, BoundsFollowCenterScaleAndRotation) {
    const BoundsCase cases[] = {
        {"box size (1,2,3) turned 90 about Y", 0, Vec3(1), Vec3(0, 90, 0), Vec3(0), Vec3(0), Vec3(1.5f, 1, 0.5f)},
        {"box scaled with centre", 0, Vec3(2, 1, 1), Vec3(0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(1, 1, 1.5f)},
        {"sphere takes the largest scale", 1, Vec3(1, 3, 1), Vec3(0), Vec3(0, 1, 0), Vec3(0, 3, 0), Vec3(1.5f)},
        {"capsule on its side", 2, Vec3(1), Vec3(0, 0, 90), Vec3(0), Vec3(0), Vec3(1, 0.5f, 0.5f)},
        {"capsule stretched in Y", 2, Vec3(1, 2, 1), Vec3(0), Vec3(0), Vec3(0), Vec3(0.5f, 2, 0.5f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameObject* go = world.CreateGameObject("Shape");
        go->transform().SetLocalScale(c.scale);
        go->transform().SetEulerAngles(c.euler);
        Collider* col = nullptr;
        if (c.shape == 0) {
            auto* b = go->AddComponent<BoxCollider>();
            // Three different sides, so that swapped axes show: turned by 90 degrees about Y, the
            // half sizes (0.5, 1, 1.5) become (1.5, 1, 0.5).
            b->SetSize(Vec3(1, 2, 3));
            col = b;
        } else if (c.shape == 1) {
            col = go->AddComponent<SphereCollider>();
        } else {
            col = go->AddComponent<CapsuleCollider>();
        }
        col->SetCenter(c.center);
        Bounds bb = col->bounds();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(bb.center[i], c.expectCenter[i], 1e-4f) << i;
            EXPECT_NEAR(bb.extents[i], c.expectExtents[i], 1e-4f) << i;
        }
        // The border belongs to the box: the corner itself is contained, a point 0.01 beyond it is
        // not.
        EXPECT_TRUE(bb.Contains(bb.max()));
        EXPECT_FALSE(bb.Contains(bb.max() + Vec3(0.01f)));
        world.DestroyImmediate(go);
    }
}

}  // namespace
