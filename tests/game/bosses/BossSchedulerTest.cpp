#include <gtest/gtest.h>

#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "game/pickups/SkillManager.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "tests/game/bosses/BossFixture.h"

namespace game::testing {
namespace {

// The roll comes waitTime after Playing; a success announces at once and
// shows a boss 3 s later, with the boss tutorial on a fresh device, which
// stops time until the fire button is pressed, once.
TEST_F(BossTest, RollAnnouncementAndTheFirstBossTutorial) {
    engine::Prefs::DeleteKey(BossManager::kTutorialKey);
    scheduler->isbosstutorial = true;
    scheduler->isBossOn = true;
    scheduler->waitTime = 2;
    GameManager::Instance()->SetGameState(GameState::Playing);
    StepSeconds(1.9);
    EXPECT_TRUE(scheduler->canSpawnBoss) << "no roll before waitTime";
    engine::GameObject* warp = engine::CreateGameObject("WarpPlane");
    RefHolder::Instance()->warpPlane = warp;
    StepSeconds(0.2);
    EXPECT_TRUE(scheduler->canSpawnBoss) << "a roll while the warp plane shows fails";
    warp->SetActive(false);
    engine::Random::Script({0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    StepSeconds(2.05);
    EXPECT_FALSE(scheduler->canSpawnBoss) << "announced";
    EXPECT_EQ(scheduler->ActiveBoss(), nullptr);
    engine::Random::ClearScript();
    StepSeconds(3.0);
    ASSERT_NE(scheduler->ActiveBoss(), nullptr) << "shown 3 s after the announcement";
    UIManager* ui = UIManager::Instance();
    EXPECT_TRUE(ui->bossTutorial->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    engine::Button* fire = SkillManager::Instance()->shootButton.get();
    ASSERT_NE(fire, nullptr);
    EXPECT_TRUE(fire->interactable);
    EXPECT_TRUE(fire->Press());
    EXPECT_FALSE(ui->bossTutorial->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_FALSE(scheduler->isbosstutorial);
    EXPECT_EQ(engine::Prefs::GetInt(BossManager::kTutorialKey, 1), 0);
    engine::Time::SetTimeScale(0.5f);
    fire->Press();
    EXPECT_EQ(engine::Time::timeScale(), 0.5f) << "the listener went with the close";
}

// After a fight the loop rests until the boss's flags come back 3 s after its
// death, then waits waitTime before it rolls again; from the fight's start on
// every draw would announce, so a roll at any other time shows as a boss
// switched in mid-fight or an early announcement. The fight comes from the
// real roll, or from the script operation while the loop is waiting to roll.
// The road coins, the pickup placement and the track draw from the same
// source between the roll and the switch, so every draw of a span is
// scripted alike rather than the scheduler's two by their place in the stream.
class BossRollTest : public BossTest, public ::testing::WithParamInterface<bool> {
protected:
    static constexpr size_t kDraws = 1 << 16;  // far more than any span here draws
    static void EveryDrawGives(double u) { engine::Random::Script(std::vector<double>(kDraws, u)); }
};

TEST_P(BossRollTest, TheNextRollComesThreeSecondsPlusWaitTimeAfterADeath) {
    const bool bySpawnOperation = GetParam();
    scheduler->isbosstutorial = false;
    scheduler->isBossOn = true;
    scheduler->waitTime = 2;
    GameManager::Instance()->SetGameState(GameState::Playing);
    RabbitBoss* rabbit = Boss<RabbitBoss>();  // its leaps draw nothing
    if (bySpawnOperation) {
        StepSeconds(1.0);
        Spawn("Rabbit");
    } else {
        EveryDrawGives(0.5);  // the roll succeeds (below 0.55) and the switch takes index 2 of 4
        StepSeconds(2.0 + 3.0 + 0.05);
        ASSERT_GT(engine::Random::ScriptLeft(), 0u);
    }
    ASSERT_EQ(scheduler->ActiveBoss(), &rabbit->gameObject());
    EveryDrawGives(0.0);
    StepSeconds(6.0);
    ASSERT_EQ(scheduler->ActiveBoss(), &rabbit->gameObject()) << "no roll while a boss fights";
    rabbit->KillBoss();
    // 120 frames a second; each wait may end one frame late.
    for (int frame = 1; frame < 360; ++frame) {
        Step();
        ASSERT_FALSE(scheduler->canSpawnBoss) << "held until 3 s after the death, frame " << frame;
    }
    Step(2);
    for (int frame = 362; frame < 600; ++frame) {
        Step();
        ASSERT_TRUE(scheduler->canSpawnBoss) << "no roll before waitTime has passed, frame " << frame;
    }
    Step(3);
    EXPECT_FALSE(scheduler->canSpawnBoss) << "the roll 3 s + waitTime after the death announced a boss";
    EXPECT_GT(engine::Random::ScriptLeft(), 0u) << "every draw of the fight was scripted";
}

INSTANTIATE_TEST_SUITE_P(ByRollAndBySpawn, BossRollTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SpawnOperation" : "RealRoll"; });

}  // namespace
}  // namespace game::testing
