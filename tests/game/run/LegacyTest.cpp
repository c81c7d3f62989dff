/*
 * Checks an obstacle's hit handler by moving a runner into its trigger box and reading back lives,
 * sounds, animator states, overlays and panel after timed steps. The fixture wires the handler's
 * references by hand, then steps once so that its start code has run before a test body begins.
 * Hits arrive through physics, respawn and menu start through the operations registry by name, and
 * restart as a direct call. Two cases do without this fixture: one runs the handler in a world
 * with no player, the other starts the game from scene 0.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/run/CollisionDetect.h"
#include "game/run/MainMenuControl.h"
#include "tests/game/run/ShootFixture.h"

namespace game::testing {

// An obstacle of the older scene data with its own hit handler, the run camera
// and the overlays and panel it drives.
class LegacyTest : public ShootTest {
protected:
    void SetUp() override {
        ShootTest::SetUp();
        manager()->SetGameState(GameState::Playing);
        camera = world.CreateGameObject("LegacyCamera")->AddComponent<engine::Animator>();
        for (const char* state : {"CameraStart", "CameraIdle", "CameraCash", "CameraCollis"})
            camera->AddState(state, 0);
        camera->SetDefaultState("CameraStart", 0);
        model = context->playerModel->GetComponent<engine::Animator>();
        ASSERT_NE(model, nullptr);
        // Both names are compared letter by letter with currentState() after a crash and after a
        // respawn, so the spelling must stay as it is.
        model->AddState("stubmle", 0);
        model->AddState("run", 0);
        fadeIn = world.CreateGameObject("FadeIn");
        fadeOut = world.CreateGameObject("FadeOut");
        // Starts inactive so that finding it active after a crash shows that the handler switched
        // it on.
        fadeOut->SetActive(false);
        panel = world.CreateGameObject("GameOverPanel");

        obstacle = world.CreateGameObject("LegacyObstacle");
        obstacle->transform().SetPosition(engine::Vec3(0.f, 1.f, 50.f));
        auto* box = obstacle->AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize(engine::Vec3(2.f, 2.f, 1.f));
        handler = obstacle->AddComponent<CollisionDetect>();
        handler->collisionSound = world.CreateGameObject("CrashSound")->AddComponent<engine::AudioSource>();
        handler->stumbleSound = world.CreateGameObject("StumbleSound")->AddComponent<engine::AudioSource>();
        handler->collisionSound->clip = engine::MakeAudioClip("crash", 1.f);
        handler->stumbleSound->clip = engine::MakeAudioClip("stumble", 1.f);
        handler->mainCamera = &camera->gameObject();
        handler->fadeIn = fadeIn;
        handler->fadeOut = fadeOut;
        handler->gameOverPanel = panel;
        // Has to come after the wiring. The panel is created active and is hidden by the handler's
        // start, which can reach it only once gameOverPanel is set.
        Step();
    }

    // Puts the runner into the obstacle, then back out of it.
    void Touch() {
        // The box is 1 deep around z = 50, so it reaches from 49.5 to 50.5 and the runner lands in
        // its middle. Going back to z = 0 ends the overlap, which lets a second Touch() count as a
        // new hit.
        root()->transform().SetPosition(engine::Vec3(0.f, 0.f, 50.f));
        StepSeconds(0.03);
        root()->transform().SetPosition(engine::Vec3(0.f, 0.f, 0.f));
        StepSeconds(0.03);
    }
    engine::GameObject* root() { return context->thePlayer.get(); }
    int Plays(const engine::AudioSource* source) {
        int n = 0;
        // Each comparison adds 0 or 1, so the sum is the number of Play events of this one source.
        for (auto& e : audio().events()) n += e.sourceId == source->sourceId() && e.kind == engine::AudioEventKind::Play;
        return n;
    }

    engine::Animator* camera = nullptr;
    engine::Animator* model = nullptr;
    engine::GameObject* fadeIn = nullptr;
    engine::GameObject* fadeOut = nullptr;
    engine::GameObject* panel = nullptr;
    engine::GameObject* obstacle = nullptr;
    CollisionDetect* handler = nullptr;
};

TEST_F(LegacyTest, SceneStartFindsThePlayerAndHidesTheGameOverPanel) {
    EXPECT_EQ(handler->player.get(), root());
    EXPECT_EQ(handler->playerInfo.get(), info);
    EXPECT_NE(handler->playerModel.get(), nullptr);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(LegacyTest, HitWithTwoLivesStumblesAndTheNextHitCrashesWithoutLeavingPlaying) {
    info->life = 2;
    RefHolder::isImmortal = true;  // not looked at by this handler
    Touch();
    EXPECT_EQ(info->life, 1);
    EXPECT_EQ(Plays(handler->stumbleSound.get()), 1);
    EXPECT_EQ(camera->currentState(), "CameraCash");
    EXPECT_TRUE(movement->enabled());
    StepSeconds(1.0);
    EXPECT_EQ(camera->currentState(), "CameraIdle");

    Touch();
    EXPECT_EQ(info->life, 0);
    EXPECT_EQ(Plays(handler->collisionSound.get()), 1);
    EXPECT_EQ(camera->currentState(), "CameraCollis");
    EXPECT_EQ(model->currentState(), "stubmle");
    EXPECT_FALSE(movement->enabled());
    // The contact falls into the first 0.03 s of Touch(), so about 0.95 s have passed after this
    // wait, 1.1 s after the next and 2.1 s after the last. That brackets the fade at 1 s and the
    // panel at 2 s.
    StepSeconds(0.9);
    EXPECT_FALSE(fadeOut->activeSelf()) << "the fade waits 1 s";
    StepSeconds(0.15);
    EXPECT_TRUE(fadeOut->activeSelf());
    EXPECT_FALSE(fadeIn->activeSelf());
    EXPECT_FALSE(panel->activeSelf()) << "the panel waits one more second";
    StepSeconds(1.0);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(manager()->CurrentState(), GameState::Playing);
}

TEST_F(LegacyTest, RespawnButtonGivesOneLifeBackAndUndoesTheCrash) {
    info->life = 1;
    Touch();
    // The panel opens 2 s after the hit, and the button is tried only once it is showing.
    StepSeconds(2.1);
    ASSERT_TRUE(panel->activeSelf());
    std::string error;
    ASSERT_TRUE(engine::Operations::Call("CollisionDetect.OnRespawn", engine::Operations::Json::array(), &error))
        << error;
    EXPECT_EQ(info->life, 1);
    EXPECT_TRUE(movement->enabled());
    EXPECT_EQ(model->currentState(), "run");
    EXPECT_EQ(camera->currentState(), "CameraStart");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(fadeOut->activeSelf());
    EXPECT_TRUE(fadeIn->activeSelf());
}

TEST_F(LegacyTest, OtherCollidersAreIgnored) {
    auto* stray = world.CreateGameObject("Stray");
    // The stray box sits exactly where the obstacle is, so an overlap is certain. An unchanged
    // life count of 5 then means that the handler told it apart from the runner.
    stray->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    stray->AddComponent<engine::BoxCollider>();
    stray->transform().SetPosition(engine::Vec3(0.f, 1.f, 50.f));
    StepSeconds(0.05);
    EXPECT_EQ(info->life, 5);
    EXPECT_EQ(Plays(handler->stumbleSound.get()), 0);
}

TEST_F(LegacyTest, RestartButtonReloadsTheScene) {
    // A Ref turns false once its object is destroyed, whereas the raw obstacle pointer must not be
    // used after the reload.
    engine::Ref<engine::GameObject> marker(obstacle);
    handler->OnRestart();
    // The reload is applied at the end of a frame, so nothing has changed until this step.
    Step();
    EXPECT_FALSE(marker);
    EXPECT_NE(GameManager::Instance(), nullptr);
}

TEST(LegacyStartTest, MissingPlayerAndModelAreWarnedAndLeaveTheHandlerInert) {
    engine::Log::SetStderr(false);
    // The registry is static and outlives a single world, so it is emptied before and after this
    // test, which has no fixture to do it.
    engine::Operations::Clear();
    engine::World world;
    engine::LogCapture log;
    auto* obstacle = world.CreateGameObject("LegacyObstacle");
    auto* handler = obstacle->AddComponent<CollisionDetect>();
    // The first step runs the handler's start, which looks for the player and logs. The capture
    // has to exist by then.
    world.Step(1.0 / 120);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Player not found!"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "PlayerModel not found!"));
    EXPECT_FALSE(handler->playerInfo);
    handler->OnRespawn();  // nothing to act on: no crash
    engine::Operations::Clear();
}

class LegacyMenuTest : public RunCoreTest {};

TEST_F(LegacyMenuTest, StartButtonLoadsTheGameScene) {
    // Scene 0 has no GameManager, so an instance found later can only come from the scene that the
    // button loads.
    world.LoadSceneNow(0);
    ASSERT_EQ(GameManager::Instance(), nullptr);
    std::string error;
    ASSERT_TRUE(engine::Operations::Call("MainMenuControl.StartGame", engine::Operations::Json::array(), &error))
        << error;
    EXPECT_EQ(GameManager::Instance(), nullptr) << "the load applies at the end of the frame";
    Step();
    EXPECT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), 1);
}

}  // namespace game::testing
