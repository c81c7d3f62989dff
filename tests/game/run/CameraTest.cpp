/*
 * Runs the follow camera and the camera manager inside a stepped game scene and compares the
 * resulting positions, angles and active flags with exact rules. The fixture finds the tagged main
 * camera and its FollowCamera once the base scene exists, and the tests then move the runner, flip
 * the view or change the game state. Most expectations read live transforms, so a frame has to be
 * stepped between a change in the scene and the check of what the camera made of it. The ease test
 * instead starts a routine of its own and follows it over two seconds.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Time.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/run/CameraManager.h"
#include "game/run/FollowCamera.h"
#include "tests/game/run/MotionFixture.h"

namespace game::testing {
namespace {

class CameraTest : public MotionTest {
protected:
    // The base SetUp has to come first because the lookup needs its world. A failed assertion here
    // makes GoogleTest skip the test body, so the tests can use both pointers unchecked.
    void SetUp() override {
        MotionTest::SetUp();
        camera = world.FindWithTag("MainCamera");
        ASSERT_NE(camera, nullptr);
        follow = camera->GetComponent<FollowCamera>();
        ASSERT_NE(follow, nullptr);
    }
    engine::Vec3 CamPos() const { return camera->transform().position(); }
    engine::Vec3 Target() const { return root->transform().position(); }

    engine::GameObject* camera = nullptr;
    FollowCamera* follow = nullptr;
};

TEST_F(CameraTest, FollowsExactlyAlongTheTrackAndSmoothsSideways) {
    struct Case {
        bool firstPerson;
        float rate;
    };
    const Case cases[] = {{false, 10.f}, {true, 20.f}};
    Play();
    movement->forwardSpeed = 20.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstPerson);
        // The view is switched through the toggle and not by setting the flag, because the toggle
        // is what brings the smoothing rate along with it.
        if (follow->isFirstPerson != c.firstPerson) follow->toggleFirstPersion();
        EXPECT_FLOAT_EQ(follow->smoothSpeed, c.rate);
        PlaceOnFloor();
        // Without sideways input the runner's x stays put, so the gap measured below shrinks
        // through the camera alone.
        movement->SetMoveInput(engine::Vec2(0.f));
        StepSeconds(3.0);
        const engine::Vec3 offset = follow->CurrentOffset();
        EXPECT_FLOAT_EQ(CamPos().z, Target().z + offset.z);
        // A sideways step of the runner is caught up by rate x dt of the gap per frame.
        root->transform().SetPosition(Target() + engine::Vec3(1.f, 0.f, 0.f));
        // The gap is measured after the shift and includes whatever the smoothing had left over,
        // so it need not be exactly 1.
        const float gap = Target().x + offset.x - CamPos().x;
        Step();
        const float dt = engine::Time::deltaTime();
        // With a frame of 0.02 s, a gap of 1 shrinks to 0.8 at rate 10 and to 0.6 at rate 20.
        EXPECT_NEAR(Target().x + offset.x - CamPos().x, gap * (1.f - c.rate * dt), 1e-4f);
        EXPECT_FLOAT_EQ(CamPos().z, Target().z + offset.z);
    }
}

// The offset is worked out from the flags at the moment of the call, so no frame is stepped here.
// Sliding matters in first person only; the last check has it still set and expects the third
// person offset.
TEST_F(CameraTest, OffsetsPerViewAndSlide) {
    follow->isFirstPerson = false;
    EXPECT_EQ(follow->CurrentOffset(), follow->thirdPersonOffset);
    follow->isFirstPerson = true;
    EXPECT_EQ(follow->CurrentOffset(), engine::Vec3(0.f, 2.42f, -1.f));
    movement->isSliding = true;
    EXPECT_EQ(follow->CurrentOffset(), engine::Vec3(0.f, 0.5f, 0.f)) << "sliding in first person lowers the camera";
    follow->isFirstPerson = false;
    EXPECT_EQ(follow->CurrentOffset(), follow->thirdPersonOffset);
}

TEST_F(CameraTest, ViewSwitchTurnsTheCameraOnceAndHidesTheModel) {
    Step();
    ASSERT_TRUE(follow->playerMesh) << "taken from the model when the scene starts";
    follow->isFirstPerson = false;
    // Starting from no rotation means the 8.5 degrees of pitch can only come from the toggle. If
    // switching back added the same turn again, the last check would read 17.
    follow->cam->transform().SetRotation(engine::QuatIdentity());
    follow->toggleFirstPersion();
    EXPECT_TRUE(follow->isFirstPerson);
    EXPECT_NEAR(follow->cam->transform().eulerAngles().x, 8.5f, 1e-3f);
    EXPECT_FALSE(follow->playerMesh->enabled());
    EXPECT_FLOAT_EQ(follow->smoothSpeed, 20.f);
    follow->toggleFirstPersion();
    EXPECT_FALSE(follow->isFirstPerson);
    EXPECT_TRUE(follow->playerMesh->enabled());
    EXPECT_FLOAT_EQ(follow->smoothSpeed, 10.f);
    EXPECT_NEAR(follow->cam->transform().eulerAngles().x, 8.5f, 1e-3f) << "back to third person leaves the pitch";
}

TEST_F(CameraTest, EaseFollowsTheSmoothStepAndLandsExactlyAtItsEnd) {
    manager->SetGameState(GameState::Login);
    auto* host = world.CreateGameObject("EaseHost");
    const engine::Quat from = engine::QuatFromEuler(engine::Vec3(0.f, 140.f, 0.f));
    const engine::Quat to = engine::QuatFromEuler(FollowCamera::kRunRotation);
    camera->transform().SetRotation(from);
    follow->thirdPersonOffset = FollowCamera::kMenuOffset;
    engine::RoutineHandle ease = engine::StartRoutine(
        *host, FollowCamera::SmoothCameraTransition(&camera->transform(), follow, to, FollowCamera::kRunOffset, 2.f));
    EXPECT_NE(follow->thirdPersonOffset, FollowCamera::kMenuOffset) << "the first step runs in the frame it starts";
    StepSeconds(1.0);
    // Half way: s = 0.5 gives 3s^2 - 2s^3 = 0.5.
    const engine::Vec3 mid = glm::mix(FollowCamera::kMenuOffset, FollowCamera::kRunOffset, 0.5f);
    EXPECT_NEAR(follow->thirdPersonOffset.y, mid.y, 0.02f);
    EXPECT_NEAR(follow->thirdPersonOffset.z, mid.z, 0.05f);
    // At 1.9 of 2 seconds s is 0.95 and the curve gives about 0.993, so the offset is close to its
    // goal but must not equal it yet.
    StepSeconds(0.9);
    EXPECT_TRUE(ease.running()) << "not done before its duration";
    EXPECT_NE(follow->thirdPersonOffset, FollowCamera::kRunOffset);
    StepSeconds(0.2);
    EXPECT_FALSE(ease.running());
    EXPECT_EQ(follow->thirdPersonOffset, FollowCamera::kRunOffset);
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot above
    // 0.99999 leaves about half a degree between the two.
    EXPECT_GT(std::abs(glm::dot(camera->transform().rotation(), to)), 0.99999f);
}

TEST_F(CameraTest, CameraManagerSwitchesMenuAndRunCameras) {
    auto* cameras = world.FindObjectOfType<CameraManager>();
    ASSERT_NE(cameras, nullptr);
    ASSERT_TRUE(cameras->characterCamera && cameras->skyCamera);
    manager->SetGameState(GameState::MainMenu);
    Step();
    EXPECT_TRUE(cameras->characterCamera->activeSelf());
    EXPECT_TRUE(cameras->visitCamera->activeSelf());
    EXPECT_FALSE(cameras->skyCamera->activeSelf());
    EXPECT_FALSE(cameras->lensCamera->activeSelf());
    manager->SetGameState(GameState::Playing);
    Step();
    EXPECT_FALSE(cameras->characterCamera->activeSelf());
    EXPECT_FALSE(cameras->clothCamera->activeSelf());
    EXPECT_TRUE(cameras->skyCamera->activeSelf());
    // Game over is entered from Playing on purpose: only then does an active sky camera show that
    // the run's cameras were kept.
    manager->SetGameState(GameState::GameOver);
    Step();
    EXPECT_TRUE(cameras->skyCamera->activeSelf()) << "game over keeps the run's cameras";
    EXPECT_FALSE(cameras->characterCamera->activeSelf());
}

}  // namespace
}  // namespace game::testing
