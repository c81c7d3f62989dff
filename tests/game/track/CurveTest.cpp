/*
 * Checks how the track's bend strengths are drawn, eased and published, and how objects are placed
 * on the bent world. A test scripts the turn draws, builds a small scene around one
 * CurveShaderController, then steps the world at 1/120 s and reads the controller's fields. Time
 * moves only through those steps, so hold times are checked a little before and a little after
 * they run out. The offset tests follow the strengths on to ParticleCurver and CurverCal, which
 * measure the distance ahead from the run camera.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Shader.h"
#include "game/run/RefHolder.h"
#include "game/track/CurveShaderController.h"
#include "game/track/CurverCal.h"
#include "game/track/ParticleCurver.h"

namespace game::testing {
namespace {

// Raw values that make Range(0, 3) draw 0 (left), 1 (right) or 2 (straight).
constexpr double kLeft = 0.1, kRight = 0.5, kStraight = 0.9;

class CurveTest : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 120.0;

    void SetUp() override {
        engine::Log::SetStderr(false);
        engine::Operations::Clear();
        engine::Random::InitState(7);
    }
    void TearDown() override {
        engine::Random::ClearScript();
        engine::Operations::Clear();
    }
    // A scene with the bend and, when asked, a run context with a run camera at z = 0.
    void Build(const std::vector<double>& draws, bool withCamera = true) {
        // Scripted before the scene is built, so the controller's first turn draw already takes
        // from this list.
        engine::Random::Script(draws);
        world.BuildScene("t", [&](engine::World& w) {
            auto* managers = w.CreateGameObject("Managers");
            auto* context = managers->AddComponent<RefHolder>();
            // With withCamera = false, cam stays null and the context gets no mainCam, so such a
            // test must not use cam.
            if (withCamera) {
                cam = w.CreateGameObject("Main Camera");
                context->mainCam = cam;
            }
            bend = w.CreateGameObject("Bend")->AddComponent<CurveShaderController>();
        });
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    // Adding 0.5 rounds to the nearest frame. Truncation alone could lose a frame when the product
    // lands just under a whole number, as 14.9 s (1788 frames) might.
    void StepSeconds(double s) { Step(static_cast<int>(s * 120.0 + 0.5)); }

    engine::World world;
    CurveShaderController* bend = nullptr;
    engine::GameObject* cam = nullptr;
};

TEST_F(CurveTest, TurnTableSetsTargetsHoldAndEase) {
    struct Case {
        int draw;
        float side, hold, ease;
    };
    const Case cases[] = {{0, -0.0015f, 15.f, 7.f}, {1, 0.0015f, 15.f, 7.f}, {2, 0.f, 30.f, 10.f}};
    Build({kStraight});
    // Differs from the -0.1 that the easing test finds by default, which shows that ApplyTurn
    // takes the backward target from Ystrength for each of the three turns.
    bend->Ystrength = -0.2f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        bend->ApplyTurn(c.draw);
        EXPECT_FLOAT_EQ(bend->targetSide, c.side);
        EXPECT_FLOAT_EQ(bend->targetBack, -0.2f);
        EXPECT_FLOAT_EQ(bend->interval, c.hold);
        EXPECT_FLOAT_EQ(bend->transitionDuration, c.ease);
    }
}

TEST_F(CurveTest, EasesInFromZeroWithTheTurnsTimeConstantAndPublishesTheGlobals) {
    Build({kRight});
    EXPECT_FLOAT_EQ(bend->currentSide, 0.f);
    Step();
    const float dt = engine::Time::deltaTime();
    // The first draw comes before the first easing step of the scene start's frame.
    EXPECT_FLOAT_EQ(bend->targetSide, 0.0015f);
    EXPECT_GT(bend->currentSide, 0.f);
    // One step closes about dt / 7 of the gap. With dt = 1/120 the bound, which leaves a factor of
    // 2 as margin, is 0.0015 * 2 / 840, about 3.6e-6, so a jump straight to the target fails.
    EXPECT_LE(bend->currentSide, 0.0015f * 2.f * dt / 7.f);
    EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_SideWay_Strength"), bend->currentSide);
    EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_Backward_Strength"), bend->currentBack);
    // One time constant (7 s) closes about 63 % of the gap.
    StepSeconds(7.0);
    EXPECT_NEAR(bend->currentSide / 0.0015f, 1.f - std::exp(-1.f), 0.01f);
    EXPECT_NEAR(bend->currentBack / -0.1f, 1.f - std::exp(-1.f), 0.01f);
}

TEST_F(CurveTest, HoldsEachTurnForItsIntervalNotLess) {
    // The draws fall at 0, 15, 45 and 75 s, as left holds 15 s and each straight 30 s. The waits
    // below stop at 14.9, 15.1, 44.9, 45.1, 74.9 and 75.1 s.
    Build({kLeft, kStraight, kStraight, kRight});
    Step();
    EXPECT_FLOAT_EQ(bend->targetSide, -0.0015f);
    StepSeconds(14.9);
    EXPECT_FLOAT_EQ(bend->targetSide, -0.0015f) << "left holds 15 s";
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(bend->targetSide, 0.f);
    EXPECT_FLOAT_EQ(bend->transitionDuration, 10.f);
    StepSeconds(29.8);
    EXPECT_FLOAT_EQ(bend->interval, 30.f);
    // A second straight draw at 45 s only restarts the hold.
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(bend->targetSide, 0.f);
    StepSeconds(29.8);
    EXPECT_FLOAT_EQ(bend->targetSide, 0.f);
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(bend->targetSide, 0.0015f);
}

TEST_F(CurveTest, SecondControllerDestroysItself) {
    Build({kStraight});
    auto* second = world.CreateGameObject("Bend2")->AddComponent<CurveShaderController>();
    (void)second;
    // One frame is enough for the later controller to be gone together with its object, while
    // Instance() still gives the first.
    Step();
    EXPECT_EQ(CurveShaderController::Instance(), bend);
    EXPECT_EQ(world.Find("Bend2"), nullptr);
}

TEST_F(CurveTest, ParticleCurverSitsOnTheBentWorld) {
    Build({kRight});
    Step();
    // Target and current are set alike, which leaves the easing no gap to close, so the strengths
    // hold still for the exact checks below.
    bend->targetSide = bend->currentSide = 0.0015f;
    bend->targetBack = bend->currentBack = -0.001f;
    auto* fx = world.CreateGameObject("Fx");
    fx->transform().SetPosition(engine::Vec3(1.f, 2.f, 40.f));
    fx->AddComponent<ParticleCurver>();
    Step();
    const engine::Vec3 p = fx->transform().position();
    // The camera is at z = 0, so the distance is 40: 0.0015 * 1600 = 2.4 sideways and -0.001 *
    // 1600 = -1.6 in height.
    EXPECT_NEAR(p.x, 1.f + 2.4f, 1e-3f);
    EXPECT_NEAR(p.y, 2.f - 1.6f, 1e-3f);
    EXPECT_FLOAT_EQ(p.z, 40.f);
    // Pinned to where it was enabled: moving the camera closer shrinks the offset.
    cam->transform().SetPosition(engine::Vec3(0.f, 0.f, 20.f));
    Step();
    // The distance is now 20, so x is 1 + 0.6 = 1.6. Adding to the last frame's 3.4 instead would
    // give 4.0 and make the object drift.
    EXPECT_NEAR(fx->transform().position().x, 1.f + 0.0015f * 400.f, 1e-3f);

    auto* cal = world.CreateGameObject("Cal");
    cal->transform().SetPosition(engine::Vec3(0.f, 0.f, 30.f));
    auto* calc = cal->AddComponent<CurverCal>();
    Step();
    // The object is 30 - 20 = 10 ahead of the moved camera, and 10 squared gives the factor 100.
    EXPECT_NEAR(calc->offsetX, 0.0015f * 100.f, 1e-4f);
    EXPECT_NEAR(calc->offsetY, -0.001f * 100.f, 1e-4f);
    EXPECT_FLOAT_EQ(cal->transform().position().x, 0.f) << "CurverCal does not move its object";
    // Opened after the last step, so the one line counted below can only come from GetOffset.
    engine::LogCapture log;
    calc->offsetX = 0.25f;
    calc->offsetY = -0.5f;
    EXPECT_EQ(calc->GetOffset(), engine::Vec3(0.25f, -0.5f, 0.f));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Info);
    EXPECT_EQ(log.lines()[0].text, "+X:0.25+Y:-0.5");
}

TEST_F(CurveTest, WithoutARunCameraTheCurverLogsOnceAndStays) {
    Build({kRight}, false);
    Step();
    bend->currentSide = 0.0015f;
    engine::LogCapture log;
    auto* fx = world.CreateGameObject("Fx");
    fx->transform().SetPosition(engine::Vec3(0.f, 0.f, 40.f));
    auto* curver = fx->AddComponent<ParticleCurver>();
    // These are 12 frames, so an error raised per frame would be counted 12 times; the curver logs
    // once and disables itself.
    StepSeconds(0.1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "❌ ไม่พบกล้องหลักจาก RefHolder"));
    EXPECT_FALSE(curver->enabled());
    EXPECT_EQ(fx->transform().position(), engine::Vec3(0.f, 0.f, 40.f));
}

TEST_F(CurveTest, BendOffsetIsQuadraticInTheDistanceAhead) {
    EXPECT_EQ(CurveShaderController::BendOffset(0.0015f, -0.1f, 40.f), engine::Vec3(0.0015f * 1600.f, -160.f, 0.f));
    // Squaring drops the sign, so a point 10 behind bends like one 10 ahead: 0.15 sideways and -10
    // in height.
    EXPECT_EQ(CurveShaderController::BendOffset(0.0015f, -0.1f, -10.f), CurveShaderController::BendOffset(0.0015f, -0.1f, 10.f));
    EXPECT_EQ(CurveShaderController::BendOffset(0.5f, 0.5f, 0.f), engine::Vec3(0.f));
}

}  // namespace
}  // namespace game::testing
