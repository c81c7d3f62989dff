/*
 * Checks a boss's life from entry to hiding: the level, health and chest coins its score gives,
 * the effect of shots, the death timeline and an entry that cannot start. The two level tests call
 * static rules and need no scene. The others spawn a boss by name through the fixture and step
 * time by hand, reading the scheduler's flags, the shared health bar and the live chests between
 * steps. Several tests run their cases in one scene, so each case has to clear its chest and
 * outlast the hiding before the next boss enters.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/run/PlayerInfo.h"
#include "game/ui/UIManager.h"
#include "tests/game/bosses/BossFixture.h"

namespace game::testing {
namespace {

// The pairs sit on both sides of a step: 99999 still gives 5 and 100000 gives 10. At 700000 seven
// full steps give 5 + 7 * 5 = 40.
TEST(BossLevelTest, FiveMoreEveryHundredThousand) {
    const struct {
        float score;
        int level;
    } cases[] = {{0.f, 5}, {99999.f, 5}, {100000.f, 10}, {199999.f, 10}, {700000.f, 40}, {1000000.f, 55}};
    for (const auto& c : cases) EXPECT_EQ(BossBase::LevelOf(c.score), c.level) << c.score;
}

// The draw is compared inclusively with percent / 100, so 0.1 at 10% is critical and 0.1001 is
// not. A draw of exactly 0 is therefore critical even at 0%.
TEST(BossLevelTest, CriticalRuleAndItsDamage) {
    const struct {
        float draw, percent;
        bool critical;
    } cases[] = {{0.f, 0.f, true}, {0.0001f, 0.f, false}, {0.1f, 10.f, true},
                 {0.1001f, 10.f, false}, {1.f, 100.f, true}, {0.99f, 99.f, true}};
    for (const auto& c : cases)
        EXPECT_EQ(BossBase::IsCritical(c.draw, c.percent), c.critical) << c.draw << " at " << c.percent << "%";
    EXPECT_EQ(BossBase::ShotDamage(7, true), 21);
    EXPECT_EQ(BossBase::ShotDamage(7, false), 7);
    EXPECT_EQ(BossBase::ShotDamage(0, true), 0);
}

// Level, health, bar and chest coins of each boss by the total score at its entry.
TEST_F(BossTest, HealthAndChestByLevel) {
    // Health grows by 50 a level: the slime goes from 430 at level 5 to 430 + 50 * 50 = 2930 at
    // level 55. Coins are a per-boss rate times the level, 150 * 55 = 8250 for the slime and 200 *
    // 40 = 8000 for the bat. Those two rows also enter a boss that has already died once, so
    // health and bar must be set afresh.
    const struct {
        const char* boss;
        int score;
        int level;
        float health;
        int coins;
        const char* title;
    } cases[] = {
        {"Bat", 0, 5, 370.f, 1000, "BAT BOSS LV.5"},       {"Slime", 0, 5, 430.f, 750, "SLIME BOSS LV.5"},
        {"Rabbit", 0, 5, 330.f, 750, "RABBIT BOSS LV.5"},  {"UFO", 0, 5, 350.f, 1000, "UFO BOSS LV.5"},
        {"Slime", 1000000, 55, 2930.f, 8250, "SLIME BOSS LV.55"}, {"Bat", 700000, 40, 2120.f, 8000, "BAT BOSS LV.40"},
    };
    UIManager* ui = UIManager::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boss);
        // The score has to be set before the spawn, since the level is taken at entry.
        SetScore(c.score);
        BossBase* boss = Spawn(c.boss);
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->bossLevel, c.level);
        EXPECT_FLOAT_EQ(boss->bossHealth, c.health);
        EXPECT_FLOAT_EQ(boss->MaxHealth(), c.health);
        EXPECT_TRUE(ui->BossHealthBarRoot->activeSelf());
        EXPECT_EQ(ui->BossNameText->text(), c.title);
        EXPECT_FLOAT_EQ(ui->BossHealthBar->fillAmount(), 1.f);
        boss->KillBoss();
        StepSeconds(3.05);
        auto chests = Live<GoldItem>();
        ASSERT_EQ(chests.size(), 1u);
        EXPECT_EQ(chests[0]->reawrd, c.coins);
        // A chest left here would make the next case count two.
        engine::Destroy(&chests[0]->gameObject());
        // Together with the 3.05 s above this passes the 4 s mark, so the next case starts with no
        // active boss.
        StepSeconds(1.05);
        EXPECT_EQ(scheduler->ActiveBoss(), nullptr);
    }
}

// A shot: the health falls by the damage, the bar follows, the shot is gone
// and the boss flashes red for 0.1 s; the shot that reaches 0 exactly kills.
TEST_F(BossTest, ShotsLowerHealthFlashAndKillAtZero) {
    BossBase* bat = Spawn("Bat");
    ASSERT_NE(bat, nullptr);
    ASSERT_TRUE(bat->mat);
    PlayerInfo::Instance()->damage = 7;
    PlayerInfo::Instance()->critical = 10.f;
    // Fires one shot whose critical roll is the given draw. The trigger is placed inside the boss
    // so that the next physics step reports the contact, and the returned reference turns false
    // once the shot is destroyed.
    auto shoot = [&](double draw) {
        engine::GameObject* shot = engine::CreateGameObject("Shot");
        shot->SetTag("Bullet");
        shot->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
        shot->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        shot->transform().SetPosition(bat->transform().position() + engine::Vec3(0.f, 1.f, 0.f));
        engine::Ref<engine::GameObject> ref(shot);
        // The critical draw, then the damage number's three.
        engine::Random::Script({draw, 0.5, 0.5, 0.5});
        Step(3);  // one physics step at least
        return ref;
    };
    auto gone = shoot(0.5);
    EXPECT_FALSE(gone) << "the boss destroys the shot";
    EXPECT_FLOAT_EQ(bat->bossHealth, 370.f - 7.f);
    EXPECT_FLOAT_EQ(UIManager::Instance()->BossHealthBar->fillAmount(), 363.f / 370.f);
    EXPECT_EQ(bat->mat->GetColor(BossBase::kTint), engine::Color::red());
    StepSeconds(0.1);
    EXPECT_EQ(bat->mat->GetColor(BossBase::kTint), engine::Color::white());

    // At 10% the draw 0.1 is just critical, so 7 * 3 = 21 comes off 363 and leaves 342.
    shoot(0.1);
    EXPECT_FLOAT_EQ(bat->bossHealth, 363.f - 21.f) << "a draw at the critical percentage triples";
    // Set to exactly one critical hit, so the next shot lands on 0 and not below it.
    bat->bossHealth = 21.f;
    shoot(0.0);
    EXPECT_FLOAT_EQ(bat->bossHealth, 0.f);
    EXPECT_FALSE(bat->isAlive) << "exactly 0 kills";
    shoot(0.9);
    EXPECT_FLOAT_EQ(bat->bossHealth, -7.f) << "a dead boss still takes shots";
    EXPECT_FALSE(bat->isAlive);
}

// The death timeline: flags, bar and chest at 3 s, hidden at 4 s; the slime
// holds the obstacles from its entry, the rabbit never touches them.
TEST_F(BossTest, DeathTimelineAndObstacleFlagsPerBoss) {
    const struct {
        const char* boss;
        bool obstaclesDuringFight;
        bool obstaclesAfter;
    } cases[] = {{"Bat", true, true}, {"Slime", false, true}, {"Rabbit", false, false}, {"UFO", true, true}};
    UIManager* ui = UIManager::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boss);
        // Each flag starts opposite to what a wrong write would leave: on for the slime, which
        // must turn it off, and off for the rabbit, which must not turn it on.
        scheduler->isObstaclesOn = std::string(c.boss) != "Rabbit";  // the rabbit leaves whatever it finds
        BossBase* boss = Spawn(c.boss);
        ASSERT_NE(boss, nullptr);
        EXPECT_FALSE(scheduler->canSpawnBoss);
        EXPECT_EQ(scheduler->isObstaclesOn, c.obstaclesDuringFight);
        StepSeconds(0.5);
        // Moves the runner off the centre, otherwise a chest that followed the runner's lane would
        // also land at x = 0.
        RunnerAt(2.f, runner->transform().position().z);
        const float runnerZ = runner->transform().position().z;
        boss->KillBoss();
        EXPECT_FALSE(boss->isAlive);
        // Stops at 2.95 s, and the 0.1 s step further down reaches 3.05 s, so the 3 s change is
        // caught from both sides.
        StepSeconds(2.95);
        EXPECT_FALSE(scheduler->canSpawnBoss);
        EXPECT_TRUE(ui->BossHealthBarRoot->activeSelf());
        EXPECT_TRUE(Live<GoldItem>().empty());
        StepSeconds(0.1);
        EXPECT_TRUE(scheduler->canSpawnBoss);
        EXPECT_EQ(scheduler->isObstaclesOn, c.obstaclesAfter);
        EXPECT_FALSE(ui->BossHealthBarRoot->activeSelf());
        auto chests = Live<GoldItem>();
        ASSERT_EQ(chests.size(), 1u);
        const engine::Vec3 at = chests[0]->transform().position();
        EXPECT_FLOAT_EQ(at.x, 0.f) << "the centre line, whatever the runner's lane";
        EXPECT_FLOAT_EQ(at.y, 2.f);
        EXPECT_NEAR(at.z, runnerZ + 90.f, 1e-3f);
        engine::Destroy(&chests[0]->gameObject());
        // Now 3.95 s after the death, with the boss still shown; the last 0.1 s crosses 4 s.
        StepSeconds(0.9);
        EXPECT_TRUE(boss->gameObject().activeSelf());
        StepSeconds(0.1);
        EXPECT_EQ(scheduler->ActiveBoss(), nullptr) << "hidden 4 s after the death";
        // The rabbit's case ends with obstacles off, so the shared flags are put back for whatever
        // follows.
        scheduler->canSpawnBoss = true;
        scheduler->isObstaclesOn = true;
    }
}

TEST_F(BossTest, SlimeWithoutItsSkinnedBodyStartsNoFight) {
    SlimeBoss* slime = Boss<SlimeBoss>();
    ASSERT_NE(slime, nullptr);
    engine::Destroy(&slime->gameObject().transform().Find("Body")->gameObject());
    // Lets the destruction take effect before the slime looks for its renderer.
    Step();
    engine::LogCapture log;
    scheduler->canSpawnBoss = false;
    Spawn("Slime");
    EXPECT_TRUE(log.Contains("❌ bossRenderer not found!"));
    // Even a score of 0 gives level 5, so 0 shows that the level was never set.
    EXPECT_EQ(slime->bossLevel, 0) << "no level, health or bar";
    EXPECT_FALSE(UIManager::Instance()->BossHealthBarRoot->activeSelf());
    EXPECT_TRUE(scheduler->isObstaclesOn);
    // Longer than the 4 s a death takes to hide a boss, so no death timeline can be running
    // unnoticed.
    StepSeconds(5.0);
    EXPECT_TRUE(slime->gameObject().activeSelf()) << "stays shown";
}

}  // namespace
}  // namespace game::testing
