/*
 * Drives a built game scene through its states and checks what the player rig does to
 * PlayerMovement, the capsule and the camera in each. The fixture builds the game and keeps
 * pointers to the rig's parts; a test then sets a state on the manager, advances time and reads
 * those parts back. Scripts and collider switch inside the SetGameState call, while camera poses
 * ease in over later frames, so the pose checks stop shortly before and shortly after the expected
 * end. Start methods run in the first stepped frame, so where a test puts its first Step decides
 * which path it exercises.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/run/FollowCamera.h"
#include "game/run/GameManager.h"
#include "game/run/PlayerMovement.h"
#include "game/run/PlayerState.h"
#include "game/run/RefHolder.h"
#include "game/track/LevelControls.h"
#include "game/track/ObstacleReuser.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {
namespace {

// The absolute value is needed because q and -q are the same rotation. For unit quaternions the
// dot product is the cosine of half the angle between them, so 0.99999 accepts a difference of
// about half a degree.
bool SameRotation(const engine::Quat& a, const engine::Quat& b) { return std::abs(glm::dot(a, b)) > 0.99999f; }

class PlayerRigTest : public RunCoreTest {
protected:
    // The base set-up has to come first, and the pointers can be taken only once BuildGame has
    // made the scene. A failed ASSERT leaves SetUp before the null pointer is used. The pointers
    // belong to this one scene: the test that reloads it looks the manager up again through
    // Instance().
    void SetUp() override {
        RunCoreTest::SetUp();
        BuildGame();
        manager = GameManager::Instance();
        ASSERT_NE(manager, nullptr);
        auto* root = world.FindWithTag("Player");
        ASSERT_NE(root, nullptr);
        rig = root->GetComponent<PlayerState>();
        movement = root->GetComponent<PlayerMovement>();
        collider = root->GetComponent<engine::CapsuleCollider>();
        ASSERT_NE(rig, nullptr);
        ASSERT_NE(movement, nullptr);
        ASSERT_NE(collider, nullptr);
        ASSERT_TRUE(rig->MainCamera);
        camera = &rig->MainCamera->transform();
        follow = rig->MainCamera->GetComponent<FollowCamera>();
        ASSERT_NE(follow, nullptr);
    }
    engine::Quat MenuRotation() const { return engine::QuatFromEuler(FollowCamera::kMenuRotation); }
    engine::Quat RunRotation() const { return engine::QuatFromEuler(FollowCamera::kRunRotation); }
    // The rotation is compared with a tolerance but the offset with ==, so this turns true only
    // when the ease has written its final offset, not while it is merely close.
    bool AtMenuPose() const {
        return SameRotation(camera->rotation(), MenuRotation()) && follow->thirdPersonOffset == FollowCamera::kMenuOffset;
    }
    bool AtRunPose() const {
        return SameRotation(camera->rotation(), RunRotation()) && follow->thirdPersonOffset == FollowCamera::kRunOffset;
    }

    GameManager* manager = nullptr;
    PlayerState* rig = nullptr;
    PlayerMovement* movement = nullptr;
    engine::CapsuleCollider* collider = nullptr;
    engine::Transform* camera = nullptr;
    FollowCamera* follow = nullptr;
};

TEST_F(PlayerRigTest, StartUpLeavesTheRunScriptsOffAndSubscribesTwice) {
    EXPECT_TRUE(movement->modelObject) << "PlayerMovement must find the model RefHolder made before it";
    EXPECT_EQ(movement->modelObject.get(), RefHolder::Instance()->playerModel.get());
    // This frame runs the rig's Start, which is what switches PlayerMovement off.
    Step();
    EXPECT_FALSE(movement->enabled());
    // The rig's two subscriptions and the UI shell's one.
    EXPECT_EQ(manager->OnGameStateChanged.Count(), 3);

    engine::LogCapture log;
    manager->SetGameState(GameState::MainMenu);
    int handled = 0;
    // Both of the rig's subscriptions run the handler, so a single state change logs the line
    // twice.
    for (const auto& line : log.lines()) handled += line.text == "Player state: MainMenu";
    EXPECT_EQ(handled, 2);

    // Disabling takes the count from 3 to 2, so one of the rig's subscriptions outlives it;
    // enabling adds one back, not two.
    rig->SetEnabled(false);
    EXPECT_EQ(manager->OnGameStateChanged.Count(), 2) << "one removal takes out one subscription";
    rig->SetEnabled(true);
    EXPECT_EQ(manager->OnGameStateChanged.Count(), 3);
}

// The runner's scene-start clear of the ground obstacles ahead belongs to the
// scene's first frame, although the rig switches PlayerMovement off in its own
// Start before PlayerMovement's Start can run. Pool set up before that frame:
// its five obstacles ahead blow up then; pool set up by the level start: the
// clear finds nothing. Either way the first frame of the run blows up nothing,
// after the first load and after a reload.
TEST_F(PlayerRigTest, SceneStartClearComesWithTheSceneNotWithTheFirstPlay) {
    // Counts by object name over the whole world, so blasts left from earlier frames are included.
    // The run check below therefore compares two counts instead of expecting zero.
    auto explosions = [&] {
        int n = 0;
        world.ForEachObject([&](engine::GameObject& go) { n += go.name() == "Explosion(Clone)" ? 1 : 0; });
        return n;
    };
    struct Case {
        const char* name;
        bool reload;
        bool poolBeforeTheFirstFrame;
        int explosionsAtSceneStart;
    };
    // The first row has to stay first: it uses the scene SetUp built, before the test has stepped
    // a frame. The other rows reload and so can follow in either order.
    const Case cases[] = {{"first load, pool placed before the scene starts", false, true, 5},
                          {"reload, pool placed by the level start", true, false, 0},
                          {"reload, pool placed before the scene starts", true, true, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reload) {
            engine::SceneManager::ReloadActiveScene();
            Step();  // rebuilt at the end of this frame; the next one is the new scene's first
            ASSERT_EQ(explosions(), 0);
        }
        if (c.poolBeforeTheFirstFrame) ObstacleReuser::Instance()->InitByLevelControls(0);
        Step();
        EXPECT_EQ(explosions(), c.explosionsAtSceneStart);
        ASSERT_TRUE(LevelControls::Instance()->SetCurrentRank("E"));
        StepSeconds(6.0);
        // Without obstacles in place, the check for no blast would pass simply because there was
        // nothing to blow up.
        ASSERT_EQ(ObstacleReuser::Instance()->placedCount(), 5);
        const int before = explosions();
        GameManager::Instance()->SetGameState(GameState::Playing);
        Step();
        EXPECT_EQ(explosions(), before) << "no blast in the first frame of the run";
    }
}

// The UI shell may set MainMenu before the rig's Start (the rig then finds it
// current) or after it (the rig hears the event); the rig ends in the menu either way.
TEST_F(PlayerRigTest, MenuSetBeforeTheRigStartsIsAppliedAtStart) {
    // No frame has been stepped yet, so the state is already current when the rig's Start runs.
    // The 1.1 s covers the 1 s menu ease with a small margin.
    manager->SetGameState(GameState::MainMenu);
    StepSeconds(1.1);
    EXPECT_TRUE(AtMenuPose());
    EXPECT_FALSE(movement->enabled());
}

TEST_F(PlayerRigTest, MenuSetAfterTheRigStartsIsAppliedFromTheEvent) {
    Step();
    // Shows that the rig does not start in the menu pose by itself, so the later match must come
    // from the event.
    EXPECT_FALSE(AtMenuPose());
    manager->SetGameState(GameState::MainMenu);
    StepSeconds(1.1);
    EXPECT_TRUE(AtMenuPose());
    EXPECT_FALSE(movement->enabled());
}

TEST_F(PlayerRigTest, EachStateSwitchesScriptsColliderAndCameraEase) {
    Step();
    manager->SetGameState(GameState::MainMenu);
    StepSeconds(0.5);
    EXPECT_FALSE(AtMenuPose()) << "the menu ease takes 1 s";
    StepSeconds(0.6);
    EXPECT_TRUE(AtMenuPose());
    // Turned off by hand so that the check after Playing proves the rig switches it on, not that
    // it was on all along.
    collider->SetEnabled(false);

    manager->SetGameState(GameState::Playing);
    EXPECT_TRUE(movement->enabled());
    EXPECT_TRUE(collider->enabled());
    // The two waits bracket the 7 s ease: still moving at 6.5 s, finished at 7.1 s.
    StepSeconds(6.5);
    EXPECT_FALSE(AtRunPose()) << "the run ease takes transitionDuration, 7 s";
    StepSeconds(0.6);
    EXPECT_TRUE(AtRunPose());

    manager->SetGameState(GameState::GameOver);
    EXPECT_FALSE(movement->enabled());
    EXPECT_FALSE(collider->enabled());
    EXPECT_TRUE(AtRunPose()) << "game over starts no ease";

    // The camera is still in the run pose here; what matters is that movement and collider come
    // back after game over has switched both off.
    manager->SetGameState(GameState::Playing);  // a continue
    EXPECT_TRUE(movement->enabled());
    EXPECT_TRUE(collider->enabled());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);

    manager->SetGameState(GameState::Winning);
    EXPECT_TRUE(movement->enabled()) << "winning leaves the run's scripts on";
    EXPECT_TRUE(collider->enabled());
}

TEST_F(PlayerRigTest, PausingStopsTheEaseWhereItIsAndResumingStartsAFreshOne) {
    Step();
    manager->SetGameState(GameState::MainMenu);
    StepSeconds(1.1);
    manager->SetGameState(GameState::Playing);
    StepSeconds(2.0);
    manager->SetGameState(GameState::Paused);
    // Pose and offset are kept as values taken right after the pause, so the comparison a second
    // later shows whether anything kept moving.
    const engine::Quat held = camera->rotation();
    const engine::Vec3 heldOffset = follow->thirdPersonOffset;
    EXPECT_FALSE(rig->easing());
    StepSeconds(1.0);
    EXPECT_TRUE(SameRotation(camera->rotation(), held));
    EXPECT_EQ(follow->thirdPersonOffset, heldOffset);
    EXPECT_TRUE(movement->enabled()) << "a pause leaves the scripts as they are";

    manager->TogglePause();
    ASSERT_EQ(manager->CurrentState(), GameState::Playing);
    // The ease had already run 2 s before the pause. Had it carried on with its remaining 5 s, the
    // camera would be in the run pose by now; a fresh 7 s ease is still short of it at 6.5 s and
    // done at 7.1 s.
    StepSeconds(6.5);
    EXPECT_FALSE(AtRunPose()) << "the resumed ease runs a full transitionDuration from the held pose";
    StepSeconds(0.6);
    EXPECT_TRUE(AtRunPose());
}

TEST_F(PlayerRigTest, EveryStateChangeStopsTheRunningEaseAndOnlyMenuAndRunStartANewOne) {
    // The flag newEase serves two checks: whether an ease is running straight after the change,
    // and whether the camera has turned half a second later.
    struct Case {
        GameState to;
        bool newEase;
    };
    const Case cases[] = {{GameState::Paused, false}, {GameState::GameOver, false}, {GameState::Winning, false},
                          {GameState::Login, false},  {GameState::MainMenu, true}};
    Step();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(GameStateName(c.to)));
        manager->SetGameState(GameState::Playing);
        // One second into a 7 s ease leaves it well short of its end, so an ease that is gone
        // after the next change was stopped and did not just finish.
        StepSeconds(1.0);
        ASSERT_TRUE(rig->easing());
        const engine::Quat before = camera->rotation();
        manager->SetGameState(c.to);
        EXPECT_EQ(rig->easing(), c.newEase);
        StepSeconds(0.5);
        EXPECT_EQ(!SameRotation(camera->rotation(), before), c.newEase) << "the camera moves only under a new ease";
        // Returns to the menu pose so that the next case's run ease again has a distance to cover;
        // 1.1 s lets the menu ease finish.
        manager->SetGameState(GameState::MainMenu);
        StepSeconds(1.1);
    }
}

}  // namespace
}  // namespace game::testing
