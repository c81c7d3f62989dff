#include <gtest/gtest.h>

#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "game/bosses/SkillButtonsSeam.h"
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
    engine::Button* fire = SkillButtonsSeam::shootButtonStandIn.get();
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

}  // namespace
}  // namespace game::testing
