/*
 * Checks when boss skills fire, where their minions, missiles and platforms appear, and where
 * leaps land. Fixture tests spawn a boss by name, queue random draws where chance decides, then
 * step simulated time to moments around an expected event. Every StepSeconds continues from the
 * one before, so the times add up from the spawn. The leap target and platform spacing are checked
 * as plain functions from tables, and one bat is flown alone in its own world.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "game/bosses/BatMinion.h"
#include "game/bosses/HomingMissile.h"
#include "game/bosses/SlimeMinion.h"
#include "game/run/PlayerMovement.h"
#include "tests/game/bosses/BossFixture.h"

namespace game::testing {
namespace {

// k = 0 at the entry: eight bats 70 to 90 ahead, 0.1 to 0.3 s apart, then
// after a 0.5 s pause the next draw (k = 1): the flight to 15 with five
// missiles 2.5 s apart from (0, 19, runner + 85), down to 0 again.
TEST_F(BossTest, BatRainThenFlightTimings) {
    const float z = runner->transform().position().z;
    // Skill draw, then per bat x, d and the wait (u = 0 gives 0.1 s).
    std::vector<double> draws{0.0};
    // Running i / 7 from 0 to 1 covers the whole range: i = 0 gives x = -4.5 and 70 ahead, i = 7
    // gives x = 4.5 and 90 ahead. The third draw keeps the waits at 0.1 s, so the eighth bat comes
    // at 7 x 0.1 = 0.7 s.
    for (int i = 0; i < 8; ++i) draws.insert(draws.end(), {i / 7.0, i / 7.0, 0.0});
    draws.push_back(0.99);  // the next skill: the flight
    engine::Random::Script(draws);
    BossBase* bat = Spawn("Bat");
    {
        auto first = Live<BatMinion>();
        ASSERT_EQ(first.size(), 1u) << "the first bat comes with the entry";
        EXPECT_EQ(first[0]->transform().position(), engine::Vec3(-4.5f, 0.5f, z + 70.f));
        EXPECT_EQ(Played("summon_bat"), 1);
        auto* anim = bat->gameObject().GetComponent<engine::Animator>();
        EXPECT_EQ(anim->currentState(), "bat_attack") << "the rain cuts the entry animation short";
        EXPECT_EQ(anim->previousState(), "bat_spawn");
    }
    StepSeconds(0.75);
    auto bats = Live<BatMinion>();
    ASSERT_EQ(bats.size(), 8u);
    for (BatMinion* m : bats) {
        const engine::Vec3 p = m->transform().position();
        EXPECT_GE(p.x, -6.f) << "4.5 either side, and its swing";
        EXPECT_LE(p.x, 6.f);
        EXPECT_FLOAT_EQ(p.y, 0.5f) << "a bat keeps its height";
        // The speed peaks at 4.5 per second, so in 0.75 s the oldest bat covers at most 3.375,
        // inside the 3.68 allowed here.
        EXPECT_GE(p.z, z + 70.f - 4.6f * 0.8f);
        EXPECT_LE(p.z, z + 90.f);
    }
    // Last bat at 0.7 s, its wait ends at 0.8 s, the pause at 1.3 s: the rise begins.
    StepSeconds(0.6);
    // All 1 + 8 x 3 + 1 = 26 draws are used by 1.35 s, so the flight has been chosen by now.
    ASSERT_EQ(engine::Random::ScriptLeft(), 0u);
    const float y0 = bat->transform().position().y;
    EXPECT_LT(y0, 1.f);
    StepSeconds(0.75);
    EXPECT_GT(bat->transform().position().y, 5.f);
    EXPECT_LT(bat->transform().position().y, 10.f);
    StepSeconds(0.8);
    EXPECT_FLOAT_EQ(bat->transform().position().y, 15.f);
    auto missiles = Live<HomingMissile>();
    ASSERT_EQ(missiles.size(), 1u) << "the first volley at the top";
    // The rise ends at 1.3 + 1.5 = 2.8 s, so volleys come at 2.8, 5.3, 7.8, 10.3 and 12.8 s. At
    // 12.9 s the third has just run out its 5 s, which leaves the last two.
    StepSeconds(2.5 * 4);
    EXPECT_EQ(Live<HomingMissile>().size(), 2u) << "each missile lives 5 s: two up at a time";
    // Five gaps of 2.5 s end at 15.3 s and the descent at 16.8 s, so 17.0 s finds the boss on the
    // ground.
    StepSeconds(2.6 + 1.5);
    EXPECT_NEAR(bat->transform().position().y, 0.f, 1e-4f) << "down again after 15.5 s";
    EXPECT_NEAR(bat->transform().position().z,
                runner->transform().position().z + static_cast<BatBoss*>(bat)->offsetFromPlayer.z, 1e-3f)
        << "z pinned";
}

TEST(BatMinionMotionTest, WeavesAboutItsStartLineAndFliesAtTheRunner) {
    engine::World world;
    BatMinion* m = nullptr;
    engine::Ref<engine::GameObject> bat;
    world.BuildScene("bat", [&](engine::World& w) {
        engine::GameObject* go = w.CreateGameObject("Bat");
        go->transform().SetPosition(engine::Vec3(1.f, 0.5f, 100.f));
        m = go->AddComponent<BatMinion>();
        // The Ref can still be tested after the bat is destroyed, when the raw pointer m must no
        // longer be used.
        bat = go;
    });
    float minX = 10.f, maxX = -10.f;
    for (int i = 0; i < 120 * 4; ++i) {
        world.Step(1.0 / 120.0);
        minX = std::min(minX, m->transform().position().x);
        maxX = std::max(maxX, m->transform().position().x);
    }
    EXPECT_NEAR(minX, 1.f - 1.5f, 0.02f);
    EXPECT_NEAR(maxX, 1.f + 1.5f, 0.02f);
    EXPECT_FLOAT_EQ(m->transform().position().y, 0.5f);
    // 4 s at 4 + 0.5 sin(2t): 16 + 0.25 (1 - cos 8).
    EXPECT_NEAR(100.f - m->transform().position().z, 16.f + 0.25f * (1.f - std::cos(8.f)), 0.05f);
    // Stops at frame 958 of 960, and the four frames after it carry the bat past 8 s, which holds
    // the lifetime to a few frames.
    for (int i = 0; i < 120 * 4 - 2; ++i) world.Step(1.0 / 120.0);
    EXPECT_TRUE(bat) << "still flying just before 8 s";
    for (int i = 0; i < 4; ++i) world.Step(1.0 / 120.0);
    EXPECT_FALSE(bat) << "gone after 8 s";
}

// Every 2 s a skill: a laser from the fire point (3 s), or six slimes from the
// boss's z to 90 beyond it, walking toward the runner at 2 per second.
TEST_F(BossTest, SlimeLaserAndSummonTimings) {
    engine::Random::Script({0.0});  // the laser
    BossBase* slime = Spawn("Slime");
    StepSeconds(1.95);
    EXPECT_TRUE(engine::FindWithTag("SlimeObstacle") == nullptr);
    auto laserCount = [] {
        int n = 0;
        engine::World::current().ForEachObject([&](engine::GameObject& go) {
            if (go.name() == "SlimeLaser(Clone)" && !go.destroyPending()) ++n;
        });
        return n;
    };
    EXPECT_EQ(laserCount(), 0);
    engine::Random::Script({0.99});  // the next draw: the summon
    StepSeconds(0.1);
    EXPECT_EQ(laserCount(), 1);
    std::vector<double> summon;
    // Pairs from 0 to 1 in steps of 0.2 put one slime at the boss's z and one 90 beyond it.
    for (int i = 0; i < 6; ++i) summon.insert(summon.end(), {i / 5.0, i / 5.0});
    engine::Random::Script(summon);
    const float bossZ = slime->transform().position().z;
    // Ends at 4.05 s, just after the summon at 4 s, so the slimes have walked only about 0.1,
    // which the 0.3 tolerance below covers.
    StepSeconds(2.0);
    auto slimes = Live<SlimeMinion>();
    ASSERT_EQ(slimes.size(), 6u);
    float nearest = 1e9f, farthest = -1e9f;
    for (SlimeMinion* s : slimes) {
        nearest = std::min(nearest, s->transform().position().z);
        farthest = std::max(farthest, s->transform().position().z);
        EXPECT_LT(s->transform().forward().z, -0.99f) << "turned toward the runner";
    }
    EXPECT_NEAR(nearest, bossZ, 0.3f);
    EXPECT_NEAR(farthest, bossZ + 90.f, 0.3f);
    StepSeconds(1.0);
    EXPECT_EQ(laserCount(), 0) << "the laser lives 3 s";
    slime->KillBoss();
    EXPECT_EQ(Live<SlimeMinion>().size(), 6u) << "minions outlive the boss";
}

// From ahead the rabbit lands max(1.2 x speed, 25) past the runner, from behind 50 farther. At
// speed 15 the 18 is raised to 25; at 30 it is 36, so a rabbit at 990 lands at 1000 + 36 + 50 =
// 1086. The last row shows that being level counts as behind.
TEST(RabbitLeapTest, LandingPointByRunnerSpeedAndSide) {
    const struct {
        float rabbitZ, runnerZ, speed, landZ;
    } cases[] = {{1010.f, 1000.f, 15.f, 1025.f}, {1010.f, 1000.f, 30.f, 1036.f},
                 {990.f, 1000.f, 30.f, 1086.f},  {1000.f, 1000.f, 15.f, 1075.f}};
    for (const auto& c : cases) {
        const engine::Vec3 t = RabbitBoss::LeapTarget({0.f, 0.f, c.rabbitZ}, {2.5f, 0.5f, c.runnerZ}, c.speed);
        EXPECT_FLOAT_EQ(t.z, c.landZ) << c.rabbitZ << " " << c.speed;
        EXPECT_FLOAT_EQ(t.x, 2.5f) << "into the runner's lane";
        EXPECT_FLOAT_EQ(t.y, 0.f) << "at the rabbit's own height";
    }
}

// Leaps start every 3 s: 0.2 s of animation, 1 s in the air; from behind the
// body is off until the landing.
TEST_F(BossTest, RabbitLeapsEveryThreeSeconds) {
    RabbitBoss* rabbit = Boss<RabbitBoss>();
    // Placed 5 behind the runner before the spawn, so the leap is one from behind: 50 farther,
    // with the body off.
    rabbit->transform().SetPosition(engine::Vec3(0.f, 0.f, runner->transform().position().z - 5.f));
    RunnerAt(-2.f, runner->transform().position().z);
    Spawn("Rabbit");
    auto* body = rabbit->gameObject().GetComponent<engine::BoxCollider>();
    const engine::Vec3 start = rabbit->transform().position();
    StepSeconds(3.15);
    EXPECT_EQ(rabbit->transform().position(), start) << "standing for 3 s and the leap's 0.2 s";
    EXPECT_TRUE(body->enabled());
    StepSeconds(0.1);
    EXPECT_FALSE(body->enabled()) << "a leap from behind goes through the runner";
    const float speed = runner->GetComponent<PlayerMovement>()->forwardSpeed;
    EXPECT_FLOAT_EQ(rabbit->jumpLoc.z,
                    runner->transform().position().z + std::max(1.2f * speed, 25.f) + 50.f);
    StepSeconds(1.0);
    EXPECT_TRUE(body->enabled());
    EXPECT_EQ(rabbit->transform().position(), rabbit->jumpLoc);
    EXPECT_FLOAT_EQ(rabbit->transform().position().x, -2.f);
}

// Spacing is 1.5 x speed held to [7, 20]: speed 4 gives 6, raised to 7; 20 gives 30, cut to 20; 10
// and 13 pass unchanged as 15 and 19.5.
TEST(UFOPlatformTest, SpacingFollowsTheRunnerSpeedWithinItsLimits) {
    const struct {
        float speed, spacing;
    } cases[] = {{4.f, 7.f}, {10.f, 15.f}, {20.f, 20.f}, {13.f, 19.5f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(UFOBoss::PlatformSpacing(c.speed), c.spacing) << c.speed;
}

// Staircases of six, 0.2 s apart, every 3.2 s; the list keeps the newest 15
// and destroys the oldest at once when a sixteenth comes.
TEST_F(BossTest, UFOStaircasesAndTheFifteenNewest) {
    UFOBoss* ufo = Boss<UFOBoss>();
    Spawn("UFO");
    EXPECT_TRUE(ufo->lavaFloor->activeSelf());
    ASSERT_EQ(ufo->activePlatforms.size(), 1u);
    const float speed = runner->GetComponent<PlayerMovement>()->forwardSpeed;
    const float spacing = UFOBoss::PlatformSpacing(speed);
    const float z = runner->transform().position().z;
    // The first platform comes with the spawn and the other five at 0.2 to 1.0 s, rising by 6 from
    // y = 2 to y = 32.
    StepSeconds(1.05);
    ASSERT_EQ(ufo->activePlatforms.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const engine::Vec3 p = ufo->activePlatforms[i]->transform().position();
        EXPECT_FLOAT_EQ(p.y, 6.f * static_cast<float>(i) + 2.f);
        EXPECT_NEAR(p.z, z + 50.f + spacing * static_cast<float>(i), 1e-3f);
        EXPECT_EQ(ufo->activePlatforms[i]->layer(), 8) << "the runner lands on them";
    }
    // Lands at 6.85 s: two full staircases give 12 platforms and the third, begun at 6.4 s, has
    // added three by 6.8 s, which fills the list to 15 without pushing any out.
    StepSeconds(3.2 * 2 - 1.05 + 0.45);  // the third staircase's third platform
    ASSERT_EQ(ufo->activePlatforms.size(), 15u);
    engine::Ref<engine::GameObject> oldest = ufo->activePlatforms.front();
    StepSeconds(0.2);
    EXPECT_EQ(ufo->activePlatforms.size(), 15u);
    Step();
    EXPECT_FALSE(oldest) << "pushed out and destroyed before its 10 s";
}

}  // namespace
}  // namespace game::testing
