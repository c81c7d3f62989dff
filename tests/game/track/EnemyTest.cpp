// Roadside movers: the hostile and harmless runners, the flier, the runner
// spawner, the near sound and the roadside explosions.
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "game/run/PlayerMovement.h"
#include "game/track/EnemyScript.h"
#include "game/track/FlyingEnemyScript.h"
#include "game/track/NoEnemyScript.h"
#include "game/track/PlaySoundNearPlayer.h"
#include "game/track/RandomExplosion.h"
#include "game/track/RunningNoEnemy.h"
#include "tests/game/track/PoolFixture.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vec3;

// A half turn about the vertical axis: forward becomes -z, so a mover placed ahead at z = 50 runs
// back towards a runner near z = 0.
const engine::Quat kFacingBack = glm::angleAxis(glm::radians(180.f), Vec3(0, 1, 0));

// Adds ground, walls and movers to the pool scene. The ground comes with the scene build, while
// walls and movers are created in the running world afterwards and are first updated by the next
// step.
class EnemyTest : public PoolTest {
protected:
    // Whatever extra creates belongs to the same scene build as the ground, which is how the
    // spawner tests get their templates in place before the first step.
    void BuildWithGround(std::function<void(engine::World&)> extra = {}) {
        Build([&](engine::World& w) {
            runner->AddComponent<PlayerMovement>();
            GameObject* ground = w.CreateGameObject("Ground");
            auto* box = ground->AddComponent<engine::BoxCollider>();
            // Road-piece sized: the ray test is precise on boxes of this size.
            box->SetCenter(Vec3(0.f, -0.5f, 40.f));
            // Spans y from -1 to 0, so its top is ground level 0. Along z it covers 17.5 to 62.5,
            // which includes the movers at z = 50 but not the fliers at z = 80.
            box->SetSize(Vec3(14.f, 1.f, 45.f));
            if (extra) extra(w);
        });
    }
    GameObject* Wall(const Vec3& center) {
        GameObject* wall = world.CreateGameObject("Wall");
        auto* box = wall->AddComponent<engine::BoxCollider>();
        box->SetCenter(center);
        return wall;
    }
    template <class T>
    T* Mover(const Vec3& at, const engine::Quat& rotation = kFacingBack) {
        GameObject* go = world.CreateGameObject(std::string("Mover"));
        go->transform().SetPosition(at);
        // The pose is set before the component is added, so the component never sees the object at
        // the origin.
        go->transform().SetRotation(rotation);
        return go->AddComponent<T>();
    }
    long Count(const std::string& clip) const {
        const auto sounds = Sounds();
        return std::count(sounds.begin(), sounds.end(), clip);
    }
    // Compares headings on the ground plane only, in degrees. Neither vector may be purely
    // vertical, since flattening would leave a zero length to normalize. The clamp keeps rounding
    // just past 1 from turning acos into NaN.
    static float AngleBetween(Vec3 a, Vec3 b) {
        a.y = b.y = 0.f;
        return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.f, 1.f)));
    }
};

TEST_F(EnemyTest, AHostileRunnerRunsAtTheRunnersSpeedOverOnePointTwoAndTurnsTowardsIt) {
    BuildWithGround();
    runner->GetComponent<PlayerMovement>()->forwardSpeed = 30.f;
    runner->transform().SetPosition(Vec3(20.f, 0.f, 0.f));
    auto* enemy = Mover<EnemyScript>(Vec3(0.f, 0.f, 50.f));
    const float before = AngleBetween(enemy->transform().forward(), runner->transform().position() - Vec3(0, 0, 50));
    Step();
    // The runner's 30 divided by 1.2.
    EXPECT_FLOAT_EQ(enemy->moveSpeed, 25.f);
    const Vec3 p = enemy->transform().position();
    EXPECT_NEAR(p.z, 50.f - 25.f * kDt, 1e-4f);
    // The turn must not bend this frame's path: a move of 25 / 120 = 0.21 along the already turned
    // heading would shift x by about 0.002, far over the tolerance.
    EXPECT_NEAR(p.x, 0.f, 1e-5f);
    EXPECT_NEAR(p.y, 0.f, 1e-3f) << "standing on the ground";
    const float after = AngleBetween(enemy->transform().forward(), runner->transform().position() - p);
    // Measured from the starting point, so the enemy's own move does not mix into the angle. The
    // runner at x = 20 is about 21.8 degrees off, and a rate of 3 per second turns 21.8 * 3 / 120,
    // about 0.55 degrees, in one frame.
    const float turned = before - AngleBetween(enemy->transform().forward(), runner->transform().position() - Vec3(0, 0, 50));
    EXPECT_NEAR(turned, before * 3.f * static_cast<float>(kDt), 0.02f);
    EXPECT_LT(after, before);
}

TEST_F(EnemyTest, RunnersHopOverWhatStandsWithinTheirReach) {
    struct Case {
        bool hostile;
        float wallNearFace;  // distance ahead of the runner's feet
        bool hops;
        float upward;
    };
    // The pairs bracket each reach: a hostile runner hops at 2 but not at 2.7, a harmless one at
    // 0.9 but not at 2. The wall at 2 therefore tells the two kinds apart.
    for (const Case& c : {Case{true, 2.f, true, 9.f}, Case{true, 2.7f, false, 0.f}, Case{false, 2.f, false, 0.f},
                          Case{false, 0.9f, true, 8.f}}) {
        BuildWithGround();
        SetState(GameState::Playing);
        // The movers face -z, so the wall lies at a smaller z. For a near face 2 ahead the centre
        // is at 47.5 and the face at 48.
        Wall(Vec3(0.f, 0.6f, 50.f - c.wallNearFace - 0.5f));
        float* velocity = nullptr;
        bool* jumping = nullptr;
        if (c.hostile) {
            auto* enemy = Mover<EnemyScript>(Vec3(0.f, 0.f, 50.f));
            velocity = &enemy->verticalVelocity;
            jumping = &enemy->isJumping;
        } else {
            auto* animal = Mover<NoEnemyScript>(Vec3(0.f, 0.f, 50.f));
            velocity = &animal->verticalVelocity;
            jumping = &animal->isJumping;
        }
        Step();
        EXPECT_EQ(*jumping, c.hops) << (c.hostile ? "hostile " : "harmless ") << c.wallNearFace;
        // Gravity of 20 already acts in the frame of the take-off, so a hop of 9 reads 9 - 20 /
        // 120 = 8.83 after one step and a hop of 8 reads 7.83.
        if (c.hops) EXPECT_NEAR(*velocity, c.upward - 20.f * static_cast<float>(kDt), 1e-4f);
        else EXPECT_FLOAT_EQ(*velocity, 0.f);
        // Each case gets a new World in the same storage, so no wall or mover reaches the next
        // one. The pointers taken above lead into the old world and must not be read after this. A
        // live World has to be back in place before the fixture destroys its member.
        world.~World();
        new (&world) engine::World();
    }
}

TEST_F(EnemyTest, AHopEndsWhereTheGroundRayFindsGround) {
    BuildWithGround();
    SetState(GameState::Playing);
    auto* animal = Mover<NoEnemyScript>(Vec3(0.f, 0.f, 50.f));
    // Starts the hop by hand, without a wall. Take-off at 8 against gravity 20 gives a height of 8
    // * 0.3 - 10 * 0.09 = 1.5 after 0.3 s and a landing after 0.8 s, well before the second check
    // at 1.3 s.
    animal->isJumping = true;
    animal->verticalVelocity = 8.f;
    StepSeconds(0.3);
    EXPECT_GT(animal->transform().position().y, 0.5f);
    StepSeconds(1.0);
    EXPECT_FALSE(animal->isJumping);
    EXPECT_FLOAT_EQ(animal->verticalVelocity, 0.f);
    EXPECT_NEAR(animal->transform().position().y, 0.f, 1e-3f);
    // The height is taken as given, unlike the flier's TeleportTo, which keeps its own.
    animal->TeleportTo(Vec3(1.f, 3.f, 2.f));
    EXPECT_EQ(animal->transform().position(), Vec3(1.f, 3.f, 2.f));
}

TEST_F(EnemyTest, HarmlessRunnersAndFliersStandStillOutsidePlaying) {
    BuildWithGround();
    auto* animal = Mover<NoEnemyScript>(Vec3(0.f, 0.f, 50.f));
    auto* flier = Mover<FlyingEnemyScript>(Vec3(0.f, 15.f, 80.f));
    StepSeconds(1.0);
    EXPECT_EQ(animal->transform().position(), Vec3(0.f, 0.f, 50.f));
    EXPECT_EQ(flier->transform().position(), Vec3(0.f, 15.f, 80.f));
    SetState(GameState::Playing);
    StepSeconds(1.0);
    // Both kinds cover 7 units in the second of play, from 50 to 43 and from 80 to 73. The second
    // before it must add nothing.
    EXPECT_NEAR(animal->transform().position().z, 43.f, 0.05f);
    EXPECT_NEAR(flier->transform().position().z, 73.f, 0.05f);
    EXPECT_FLOAT_EQ(flier->transform().position().y, 15.f);
}

TEST_F(EnemyTest, AFlierKeptAwayHidesItselfWhenShownUntilItsCooldownEnds) {
    BuildWithGround();
    auto* flier = Mover<FlyingEnemyScript>(Vec3(0.f, 15.f, 80.f));
    GameObject& go = flier->gameObject();
    flier->DisableTemporarily();
    EXPECT_FALSE(go.activeSelf());
    EXPECT_TRUE(flier->isOnCooldown);
    // The cooldown of 15 s goes on counting while the object is inactive. Showing it at 14.9 s
    // hides it again within a frame, and by 15.1 s it may stay.
    StepSeconds(14.9);
    go.SetActive(true);
    Step();
    EXPECT_FALSE(go.activeSelf()) << "still on cooldown";
    StepSeconds(0.2);
    EXPECT_FALSE(flier->isOnCooldown);
    go.SetActive(true);
    Step();
    EXPECT_TRUE(go.activeSelf());
    flier->TeleportTo(Vec3(3.f, 0.f, 9.f));
    // Only x and z are taken over; the flier keeps its height of 15 although 0 was asked for.
    EXPECT_EQ(go.transform().position(), Vec3(3.f, 15.f, 9.f));
}

TEST_F(EnemyTest, TheNearSoundPlaysOnceAndReArmsBeyondTheBuffer) {
    BuildWithGround();
    auto* near = world.CreateGameObject("Horse")->AddComponent<PlaySoundNearPlayer>();
    struct Stage {
        float distance;
        int plays;
    };
    // The sound plays below 10, not at 10 itself, and is armed again beyond 12. So going out to
    // 11.9 and back to 9 stays silent, while passing 12.1 lets the next 9.9 play a second time.
    for (const Stage& s : {Stage{20.f, 0}, Stage{10.f, 0}, Stage{9.9f, 1}, Stage{5.f, 1}, Stage{11.9f, 1},
                           Stage{9.f, 1}, Stage{12.1f, 1}, Stage{9.9f, 2}}) {
        RunnerAt(s.distance);
        Step();
        EXPECT_EQ(Count("horseFx"), s.plays) << "at " << s.distance;
    }
    EXPECT_TRUE(near->hasPlayed);
}

TEST_F(EnemyTest, TheNearSoundIsChosenByNameInAnyCaseAndAnUnknownNameWarns) {
    struct Case {
        const char* name;
        const char* clip;
    };
    const Case cases[] = {{"tiger", "Tiger"}, {"DEER", "Deer"}, {"Car3", "car3"}, {"car4", "car4"},
                          {"Police", "police"}, {"ufo", "UFO"}, {"Slime", "SlimeSound"}};
    BuildWithGround();
    RunnerAt(100.f);
    for (const Case& c : cases) {
        auto* near = world.CreateGameObject("Near")->AddComponent<PlaySoundNearPlayer>();
        near->animalName = c.name;
        near->transform().SetPosition(Vec3(0.f, 0.f, 95.f));
        // Drops the events gathered so far, so the size check counts just the sound of the coming
        // step, with the runner 5 away.
        world.GetSystem<engine::AudioSystem>().ClearEvents();
        Step();
        ASSERT_EQ(Sounds().size(), 1u) << c.name;
        EXPECT_EQ(Sounds()[0], c.clip);
        engine::Destroy(&near->gameObject());
    }
    engine::LogCapture log;
    auto* stranger = world.CreateGameObject("Near")->AddComponent<PlaySoundNearPlayer>();
    stranger->animalName = "Camel";
    stranger->transform().SetPosition(Vec3(0.f, 0.f, 95.f));
    world.GetSystem<engine::AudioSystem>().ClearEvents();
    Step();
    EXPECT_TRUE(Sounds().empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "ยังไม่มีเสียงสำหรับสัตว์ชื่อ: Camel"));
}

TEST_F(EnemyTest, TheSpawnerSendsOneRunnerAfterItsPauseAndDropsItOncePassed) {
    RunningNoEnemy* spawner = nullptr;
    BuildWithGround([&](engine::World& w) {
        spawner = w.CreateGameObject("RunningNoEnemy")->AddComponent<RunningNoEnemy>();
        spawner->runnerTemplates = {PoolTemplate("Horse", 1), PoolTemplate("Deer", 1)};
    });
    runner->transform().SetPosition(Vec3(1.f, 0.f, 0.f));
    // Pause 20 s, then the second template, 2 to the right.
    engine::Random::Script({0.0, 0.75, 0.75});
    StepSeconds(19.9);
    EXPECT_FALSE(spawner->currentObstacle);
    StepSeconds(0.2);
    ASSERT_TRUE(spawner->currentObstacle);
    GameObject* sent = spawner->currentObstacle.get();
    EXPECT_EQ(sent->name(), "Deer(Clone)");
    EXPECT_EQ(sent->transform().position(), Vec3(3.f, 1.f, 90.f));
    EXPECT_NEAR(sent->transform().forward().z, -1.f, 1e-5f);

    RunnerAt(104.f);
    StepSeconds(0.1);
    EXPECT_TRUE(spawner->currentObstacle) << "passed by 14 only";
    // Turns false when the object itself is destroyed, which shows more than currentObstacle being
    // cleared. The raw pointer sent must not be used after that.
    engine::Ref<GameObject> ref(sent);
    // The next pause is drawn as soon as the runner is dropped: 40 s, then 20 s after a shot.
    engine::Random::Script({1.0, 0.0, 0.5, 0.0});
    RunnerAt(105.5f);
    StepSeconds(0.1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(spawner->currentObstacle);

    StepSeconds(39.8);
    EXPECT_FALSE(spawner->currentObstacle);
    StepSeconds(0.3);
    ASSERT_TRUE(spawner->currentObstacle);
    // Destroyed from outside, as by a shot. The spawner finds its reference empty and draws the
    // next pause, the 0.0 that gives 20 s. The script is used up after that, so the last check
    // asks only whether something was sent.
    engine::Destroy(spawner->currentObstacle.get());
    StepSeconds(0.1);
    EXPECT_FALSE(spawner->currentObstacle);
    StepSeconds(19.8);
    EXPECT_FALSE(spawner->currentObstacle);
    StepSeconds(0.3);
    EXPECT_TRUE(spawner->currentObstacle);
}

TEST_F(EnemyTest, TheSpawnerWithoutTemplatesWarnsAtEachTurn) {
    BuildWithGround([&](engine::World& w) { w.CreateGameObject("RunningNoEnemy")->AddComponent<RunningNoEnemy>(); });
    engine::LogCapture log;
    // Two pauses of 20 s put the turns at 20 and 40 s. A turn that finds no template still draws
    // the next pause, hence two warnings within 40.2 s.
    engine::Random::Script({0.0, 0.0});
    StepSeconds(40.2);
    int warnings = 0;
    for (auto& line : log.lines()) warnings += line.text.find("RunningNoEnemy") != std::string::npos;
    EXPECT_EQ(warnings, 2);
}

TEST_F(EnemyTest, RoadsideExplosionsGoOffBesideTheRoadEveryFiveSecondsByChance) {
    // Draws per turn: chance, side, height, distance ahead.
    engine::Random::Script({0.3, 0.49, 0.5, 0.0,  // t = 0: right side, 4 up, 15 ahead
                            0.31,                 // t = 5: nothing
                            0.0, 0.5, 1.0, 1.0}); // t = 10: left side, 8 up, 50 ahead
    BuildWithGround([&](engine::World& w) { w.CreateGameObject("RandomExplosion")->AddComponent<RandomExplosion>(); });
    RunnerAt(100.f);
    Step();
    auto blasts = Effects("RandomExplode");
    ASSERT_EQ(blasts.size(), 1u);
    // The runner is at z = 100, so 15 ahead is 115. The side draw of 0.49 still means right, and
    // 0.5 in the last turn means left.
    EXPECT_EQ(blasts[0], Vec3(8.5f, 4.f, 115.f));
    EXPECT_EQ(Count("bomb2Fx"), 1);
    StepSeconds(5.05);
    EXPECT_EQ(Count("bomb2Fx"), 1);
    StepSeconds(5.0);
    blasts = Effects("RandomExplode");
    ASSERT_EQ(blasts.size(), 1u) << "the first has played out";
    EXPECT_EQ(blasts[0], Vec3(-8.5f, 8.f, 150.f));
}

}  // namespace
}  // namespace game::testing
