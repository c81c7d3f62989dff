// Pickup placement and the warp plane: rolls only in play (a wait begun in
// play still rolls), the roll rhythm, the downward ray onto the track and its
// miss, the UFO boss's far platforms, the sweep behind the runner, the heart's
// larger growth and its count, Play's heart chance; the plane's two fades and
// the biome warp's timeline.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/bosses/UFOBoss.h"
#include "game/ui/UIManager.h"
#include "tests/game/pickups/PickupsFixture.h"

namespace game::testing {
namespace {

using engine::Vec3;

// With the runner at the origin, placement on the ground falls between z 70 and 120. Cases that
// need something for the ray to hit there lay it themselves with Ground.
class PlacementTest : public PickupsTest {
protected:
    void SetUp() override {
        PickupsTest::SetUp();
        // Nothing else under the placement band: the extra coins' triggers and
        // the safety volume under the track would catch the ray.
        for (const char* name : {"ExtraCoins", "FallOfTheMap"})
            if (engine::GameObject* go = world.Find(name)) go->SetActive(false);
        context->thePlayer->transform().SetPosition(Vec3(0.f));
        // This also pins index 0 to the heart, which the heart chance case at spawnChances[0]
        // depends on.
        heart = placement->items[0]->gameObject().GetComponent<HeartPickup>();
        ASSERT_NE(heart, nullptr);
    }
    // A flat ground whose top is at y = top, under the band ahead of a running runner.
    void Ground(float top) {
        engine::GameObject* ground = world.CreateGameObject("TestGround");
        // The box is 1 high, so its centre lies half a unit under the wanted top. With a length of
        // 4000 around z 1900 it covers z -100 to 3900.
        ground->transform().SetPosition(Vec3(0.f, top - 0.5f, 1900.f));
        ground->AddComponent<engine::BoxCollider>()->SetSize(Vec3(20.f, 1.f, 4000.f));
        Step();
    }
    // Only pickup i is rolled for, with certain success.
    void OnlyChance(size_t i) {
        // Zeroing the whole list first makes the other rolls fail for certain, so whatever appears
        // is pickup i.
        for (float& c : placement->spawnChances) c = 0.f;
        placement->spawnChances[i] = 1.f;
    }
    bool Shown(size_t i) const { return placement->items[i]->gameObject().activeSelf(); }
    Vec3 At(size_t i) const { return placement->items[i]->position(); }

    HeartPickup* heart = nullptr;
};

// Three stretches are checked: the menu, a pause, and a game over that falls inside a wait. The
// state is tested before the wait and not after it, and that order is what lets the last one still
// place a pickup.
TEST_F(PlacementTest, RollsOnlyDuringPlayButAWaitBegunInPlayStillPlaces) {
    Ground(0.f);
    OnlyChance(0);
    for (size_t i = 0; i < placement->items.size(); ++i) EXPECT_FALSE(Shown(i)) << "hidden at the scene start";
    StepSeconds(20.0);
    EXPECT_FALSE(Shown(0)) << "no roll in the menu";
    Play();
    // No frame passes between Play and the pause, so no routine gets to run while the state is
    // Playing.
    GameManager::Instance()->SetGameState(GameState::Paused);
    StepSeconds(12.0);
    EXPECT_FALSE(Shown(0)) << "none while paused";

    // Routines started afresh in play test the state at once and begin the 5-6 s wait.
    Play();
    movement->SetEnabled(false);
    // The old routines are somewhere inside their own waits. Restarting them gives the wait a
    // known start, from which playAt measures.
    engine::StopAllRoutines(*placement);
    placement->Start();
    const double playAt = engine::Time::timeAsDouble();
    StepSeconds(1.0);
    GameManager::Instance()->SetGameState(GameState::GameOver);
    double shownAt = 0.0;
    // One second has already passed, so these 720 frames reach 7 s after the start, beyond the
    // longest wait of 6 s. The loop ends at the first frame that shows the pickup.
    for (int f = 0; f < 120 * 6 && shownAt == 0.0; ++f) {
        Step();
        if (Shown(0)) shownAt = engine::Time::timeAsDouble();
    }
    ASSERT_GT(shownAt, 0.0) << "the roll whose wait began in play still happens after game over";
    EXPECT_GE(shownAt - playAt, 5.0);
    // The 0.02 allows for whole frames, as a wait can only end on a frame and each lasts about
    // 0.008 s.
    EXPECT_LE(shownAt - playAt, 6.0 + 0.02);
    const Vec3 first = At(0);
    StepSeconds(30.0);
    EXPECT_EQ(At(0), first) << "no further roll outside play";
}

// A move is noticed as a change of position while the pickup is shown. Nobody takes it here, so
// the same object must jump from place to place.
TEST_F(PlacementTest, AtCertainChanceAPickupMovesAheadEveryTenToElevenSeconds) {
    Ground(0.f);
    OnlyChance(0);
    Play();
    movement->SetEnabled(false);  // the runner stands: the state stays Playing
    std::vector<double> moves;
    Vec3 last = At(0);
    // 4800 frames are 40 s. Three moves need at most 22 s between the first and the last, which
    // leaves 18 s for the first roll to come.
    for (int f = 0; f < 120 * 40; ++f) {
        Step();
        if (Shown(0) && At(0) != last) {
            moves.push_back(engine::Time::timeAsDouble());
            last = At(0);
        }
    }
    ASSERT_GE(moves.size(), 3u);
    for (size_t i = 1; i < moves.size(); ++i) {
        EXPECT_GE(moves[i] - moves[i - 1], 10.0 - 0.02);
        EXPECT_LE(moves[i] - moves[i - 1], 11.0 + 0.02) << "an untaken pickup jumps to the new place";
    }
    for (size_t i = 1; i < placement->items.size(); ++i) EXPECT_FALSE(Shown(i)) << "chance 0 places nothing";
}

// The script operation that keeps a run to the pickups its script places.
TEST_F(PlacementTest, SpawnChanceOperationSetsOneEntryAndRefusesOthers) {
    // All chances are set to 0 through the operation itself, then entry 2 to 1. Twelve seconds of
    // play must therefore show pickup 2 and no other.
    Ground(0.f);
    std::string error;
    for (size_t i = 0; i < placement->spawnChances.size(); ++i)
        ASSERT_TRUE(engine::Operations::Call("ItemManager.SetSpawnChance", {static_cast<int>(i), 0}, &error)) << error;
    ASSERT_TRUE(engine::Operations::Call("ItemManager.SetSpawnChance", {2, 1.0}, &error)) << error;
    EXPECT_EQ(placement->spawnChances[2], 1.f);
    Play();
    movement->SetEnabled(false);
    StepSeconds(12.0);
    for (size_t i = 0; i < placement->items.size(); ++i) EXPECT_EQ(Shown(i), i == 2) << i;
    // The refused calls are an index past the end, a negative index, a chance above 1 and a
    // missing chance.
    for (const auto& args : {engine::Operations::Json{7, 0.5}, engine::Operations::Json{-1, 0.5},
                             engine::Operations::Json{0, 1.5}, engine::Operations::Json{0}}) {
        // Cleared before each call, so that a message left by the previous one cannot satisfy the
        // check below.
        error.clear();
        EXPECT_FALSE(engine::Operations::Call("ItemManager.SetSpawnChance", args, &error)) << args.dump();
        EXPECT_FALSE(error.empty()) << args.dump();
    }
    // Entry 0 was the target of both the 1.5 call and the call without a chance, and it still
    // holds the 0 set at the start.
    EXPECT_EQ(placement->spawnChances[0], 0.f) << "a refused call changes nothing";
}

// PlaceItem is called directly, so neither the game state nor a roll matters. The place is random,
// hence twenty tries; with the runner at z 30 the band runs from 100 to 150.
TEST_F(PlacementTest, GroundPlacementSitsTwoAboveTheRayHitInTheBandAhead) {
    Ground(1.25f);
    context->thePlayer->transform().SetPosition(Vec3(0.f, 0.f, 30.f));
    for (int n = 0; n < 20; ++n) {
        ASSERT_TRUE(placement->PlaceItem(1));
        const Vec3 p = At(1);
        EXPECT_FLOAT_EQ(p.y, 3.25f);
        EXPECT_GE(p.x, placement->xMin);
        EXPECT_LE(p.x, placement->xMax);
        EXPECT_GE(p.z, 30.f + 60.f + 10.f);
        EXPECT_LE(p.z, 30.f + 60.f + 60.f);
        EXPECT_TRUE(Shown(1));
    }
}

TEST_F(PlacementTest, RayThatFindsNothingWithinTwentyBelowSkipsAndRetriesAfterFiveSeconds) {
    std::vector<std::string> lines;
    // The sink writes into the local list, so it has to be removed before the test returns. The
    // checks in between are EXPECTs, which do not leave the function, so RemoveSink is reached
    // even when one fails.
    const int sink = engine::Log::AddSink([&](engine::LogLevel, std::string_view text) { lines.emplace_back(text); });
    // The ground's top 11 below the ray's start lies beyond its 20 units reach.
    Ground(-10.5f);
    EXPECT_FALSE(placement->PlaceItem(1));
    EXPECT_FALSE(Shown(1));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "BulletItem RAYCAST MISS — no surface below"), lines.end());

    // Through the routine: the miss waits 5 s, tests the state, then waits 5-6 s again.
    OnlyChance(1);
    Play();
    movement->SetEnabled(false);
    StepSeconds(25.0);
    EXPECT_FALSE(Shown(1));
    engine::GameObject* ground = world.Find("TestGround");
    // A centre at -0.5 puts the top at y 0, within the ray's reach.
    ground->transform().SetPosition(Vec3(0.f, -0.5f, 1900.f));
    // In the worst case a miss has just happened: 5 s of waiting plus up to 6 s before the next
    // roll make 11 s, so 11.5 is enough.
    StepSeconds(11.5);
    EXPECT_TRUE(Shown(1)) << "a later roll places it once there is ground";
    engine::Log::RemoveSink(sink);
}

// The first five platforms are never used. Five entries therefore leave the pickup on the ground,
// six allow only index 5, and fifteen allow 5 to 14.
TEST_F(PlacementTest, DuringTheUfoFightPickupsGoOntoTheFarPlatforms) {
    Ground(0.f);
    UFOBoss* ufo = placement->uFOBoss.get();
    ASSERT_NE(ufo, nullptr);
    ufo->gameObject().SetActive(true);
    // The boss's own routines are stopped so that the platform list holds just what the case puts
    // in it.
    engine::StopAllRoutines(*ufo);
    auto platforms = [&](int count) {
        ufo->activePlatforms.clear();
        for (int k = 0; k < count; ++k) {
            engine::GameObject* p = world.CreateGameObject("Platform" + std::to_string(k));
            // The index is stored in x, so the place of a pickup tells which platform was drawn.
            p->transform().SetPosition(Vec3(static_cast<float>(k), 20.f, 500.f + 10.f * static_cast<float>(k)));
            ufo->activePlatforms.emplace_back(p);
        }
    };
    struct Case {
        int count;
        int lowest, highest;  // -1: on the ground
    };
    for (const Case c : {Case{5, -1, -1}, Case{6, 5, 5}, Case{15, 5, 14}}) {
        SCOPED_TRACE(c.count);
        platforms(c.count);
        std::set<int> used;
        // With ten platforms drawn evenly, sixty tries miss a given one with a chance of 0.9 to
        // the power 60, about 0.2 percent, so both ends of the range can be expected.
        for (int n = 0; n < 60; ++n) {
            ASSERT_TRUE(placement->PlaceItem(2));
            const Vec3 p = At(2);
            if (c.lowest < 0) {
                // The runner is at z 0, so ground places end at 120 while the platforms begin at
                // 500; the two cannot be confused.
                EXPECT_LE(p.z, 120.f) << "in the ground band, not on a platform";
                continue;
            }
            // Adding 0.5 before the cast rounds to the nearest index, where a plain cast would
            // turn 6.999 into 6.
            const int k = static_cast<int>(p.x + 0.5f);
            EXPECT_FLOAT_EQ(p.y, 21.5f);
            EXPECT_FLOAT_EQ(p.z, 500.f + 10.f * static_cast<float>(k));
            used.insert(k);
        }
        if (c.lowest >= 0) {
            EXPECT_EQ(*used.begin(), c.lowest);
            EXPECT_EQ(*used.rbegin(), c.highest) << "the whole far range is drawn from";
        }
    }
    // A platform its timer already destroyed: the pickup goes to the origin.
    platforms(6);
    // Index 5 is the only one allowed among six, so the draw is certain to land on the destroyed
    // platform. Its entry stays in the list and still counts towards the six.
    engine::Destroy(ufo->activePlatforms[5].get());
    Step();
    ASSERT_TRUE(placement->PlaceItem(2));
    EXPECT_EQ(At(2), Vec3(0.f));
    // A hidden UFO leaves the pickups on the ground whatever its list holds.
    platforms(15);
    ufo->gameObject().SetActive(false);
    ASSERT_TRUE(placement->PlaceItem(2));
    EXPECT_LE(At(2).z, 120.f);
}

// The limit is strict: 20.5 behind is hidden, exactly 20 is kept, and -30 means 30 ahead of the
// runner.
TEST_F(PlacementTest, SweepHidesPickupsMoreThanTwentyBehindTheRunner) {
    struct Case {
        float behind;
        bool hidden;
    };
    context->thePlayer->transform().SetPosition(Vec3(0.f, 0.f, 1000.f));
    for (const Case c : {Case{20.5f, true}, Case{19.5f, false}, Case{20.f, false}, Case{-30.f, false}}) {
        SCOPED_TRACE(c.behind);
        // Shown again for each row, because an earlier sweep may have hidden it.
        placement->items[3]->gameObject().SetActive(true);
        placement->items[3]->SetPosition(Vec3(0.f, 2.f, 1000.f - c.behind));
        placement->Sweep();
        EXPECT_EQ(!Shown(3), c.hidden);
    }
    // The routine sweeps every 4 s.
    placement->items[3]->gameObject().SetActive(true);
    placement->items[3]->SetPosition(Vec3(0.f, 2.f, 900.f));
    // Slightly more than one period, so a sweep falls inside it wherever the routine stands in its
    // wait.
    StepSeconds(4.1);
    EXPECT_FALSE(Shown(3));
}

// The same pickup is renamed for each row, so the name alone decides between the growth scales and
// whether heartBorn rises.
TEST_F(PlacementTest, AHeartInAnyLetterCaseGrowsAtSixAndCountsBornOthersAtThree) {
    Ground(0.f);
    struct Case {
        const char* name;
        float scale;
        int born;
    };
    engine::GameObject* go = &placement->items[4]->gameObject();
    for (const Case c : {Case{"HeartPickup", 6.f, 1}, Case{"BIG_HEART", 6.f, 1}, Case{"SuperJumpItem", 3.f, 0}}) {
        SCOPED_TRACE(c.name);
        go->SetName(c.name);
        const int born = record->heartBorn;
        ASSERT_TRUE(placement->PlaceItem(4));
        EXPECT_EQ(record->heartBorn, born + c.born);
        engine::Transform* grow = go->transform().Find("ItemGrow(Clone)");
        ASSERT_NE(grow, nullptr);
        EXPECT_FLOAT_EQ(grow->localScale().x, c.scale);
        // The grown copy is destroyed and a frame is run, so that Find in the next row meets the
        // new copy and not this one.
        engine::Destroy(&grow->gameObject());
        Step();
    }
}

// Level 10 adds 0.03 to the heart's entry alone. The old values are read first because the call
// changes the list in place.
TEST_F(PlacementTest, PlayRaisesTheHeartChanceByItsSkillLevel) {
    profile->skill_heart = 10;
    const float before = placement->spawnChances[0];
    const float other = placement->spawnChances[1];
    UIManager::Instance()->CallPlayFunction();
    EXPECT_NEAR(placement->spawnChances[0], before + 0.03f, 1e-6f);
    EXPECT_FLOAT_EQ(placement->spawnChances[1], other);
}

// ---- the warp plane ----

class WarpPlaneTest : public PickupsTest {
protected:
    void SetUp() override {
        PickupsTest::SetUp();
        plane = context->warpPlane.get();
        ASSERT_NE(plane, nullptr);
        // The cases both read and set values on this material, so it has to be the one the effects
        // animate on the plane.
        material = plane->GetComponent<engine::MeshRenderer>()->material();
        wings = skills->wingItem.get();
        ASSERT_NE(wings, nullptr);
    }
    float Alpha() const { return material->GetFloat("_Alpha"); }

    engine::GameObject* plane = nullptr;
    engine::MaterialPtr material;
    WingItem* wings = nullptr;
};

// Both fades take 1.5 s. Fading out starts from the current alpha and spreads it over the whole
// time: from 0.4, half the time leaves 0.2. The plane is hidden only once the alpha has reached 0.
TEST_F(WarpPlaneTest, BossLookFadesInFromItsLastAlphaAndAHalfFadedPlaneFadesOut) {
    EXPECT_FALSE(plane->activeSelf()) << "hidden at the scene start";
    wings->ShowBossEffect();
    EXPECT_TRUE(plane->activeSelf()) << "shown at once";
    EXPECT_EQ(material->GetColor("_Color1"), WingItem::kBossColor1);
    EXPECT_EQ(material->GetColor("_Color2"), WingItem::kBossColor2);
    EXPECT_FLOAT_EQ(material->GetFloat("_RotateSpeed"), 10.f);
    StepSeconds(0.75);
    EXPECT_NEAR(Alpha(), 0.5f, 0.01f);
    StepSeconds(0.8);
    EXPECT_FLOAT_EQ(Alpha(), 1.f);

    material->SetFloat("_Alpha", 0.4f);
    wings->HideEffect();
    StepSeconds(0.75);
    EXPECT_NEAR(Alpha(), 0.2f, 0.01f);
    EXPECT_TRUE(plane->activeSelf());
    StepSeconds(0.8);
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
    EXPECT_FALSE(plane->activeSelf());
}

// The plane fades in for 1.5 s, stays opaque until 7 s and fades out until 8.5 s, before the
// flight lands at 9 s. Each stop below lies just beside one of these times or halfway through a
// fade, where 7.75 s gives 0.5.
TEST_F(WarpPlaneTest, BiomeWarpFliesHighBehindAnOpaquePlaneThatHidesAtEightAndAHalfSeconds) {
    const int wingsUsed = record->wingsUsed, tnt = record->tntUsed;
    MarkSounds();
    wings->changeBiome();
    // Read before any frame is run, so these are the clips that changeBiome starts itself, in
    // order.
    const std::vector<std::string> clips = ClipsSinceMark();
    EXPECT_EQ(clips, (std::vector<std::string>{"respawn", "biome1", "biome2"})) << "no pickup line";
    EXPECT_EQ(material->GetColor("_Color2"), WingItem::kWarpColor2);
    EXPECT_FLOAT_EQ(material->GetFloat("_RotateSpeed"), 20.f);
    EXPECT_EQ(Counter("Wing"), "6s");
    EXPECT_NE(context->playerModel->transform().Find("teleporting(Clone)"), nullptr);
    EXPECT_EQ(context->playerModel->transform().Find("teleporting(Clone)")->localScale().x, 2.f);
    EXPECT_EQ(record->wingsUsed, wingsUsed) << "the warp counts no wing use";

    StepSeconds(1.55);
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    EXPECT_FLOAT_EQ(context->thePlayer->transform().position().y, 115.f) << "the top after 6 / 4 s";
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 55.f);
    StepSeconds(5.4);  // 6.95 s
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    StepSeconds(0.8);  // 7.75 s
    EXPECT_NEAR(Alpha(), 0.5f, 0.02f);
    StepSeconds(0.7);  // 8.45 s
    EXPECT_TRUE(plane->activeSelf());
    StepSeconds(0.1);
    EXPECT_FALSE(plane->activeSelf());
    // The landing at 9 s fires the TNT charge: the warp raises tntUsed.
    StepSeconds(0.6);
    EXPECT_FALSE(movement->useWing);
    EXPECT_EQ(record->tntUsed, tnt + 1);
}

// After 3 s the boss look has long finished fading in, so the warp takes over an opaque plane. Its
// own 8.5 s then decide: still shown at 8.4, hidden at 8.6.
TEST_F(WarpPlaneTest, AWarpDuringABossFightEndsWithThePlaneHidden) {
    wings->ShowBossEffect();
    StepSeconds(3.0);
    wings->changeBiome();
    StepSeconds(8.4);
    EXPECT_TRUE(plane->activeSelf());
    StepSeconds(0.2);
    EXPECT_FALSE(plane->activeSelf()) << "although the boss lives on";
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
}

}  // namespace
}  // namespace game::testing
