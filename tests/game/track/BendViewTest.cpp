// The game scene's bend against what the run camera sees: the road ahead of
// the runner must stay in the camera's view, not hidden behind the bend's
// crest, out to the fog's end, for every turn the bend can take; effects pinned
// by the bend followers sit where the bent road is drawn.
#include <initializer_list>

#include "engine/core/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "game/run/RefHolder.h"
#include "game/track/CurveShaderController.h"
#include "game/track/ParticleCurver.h"
#include "tests/game/track/LevelFixture.h"

namespace game::testing {
namespace {

class BendViewTest : public TrackTest {
protected:
    void SetUp() override {
        TrackTest::SetUp();
        engine::Prefs::DeleteAll();
        world.LoadSceneNow(1);
        ASSERT_TRUE(LevelControls::Instance()->SetCurrentRank("E"));
        Step();
        SetState(GameState::Playing);
        // The run camera eases into its run pose in about 7 s.
        StepSeconds(10.0);
        bend = CurveShaderController::Instance();
        ASSERT_NE(bend, nullptr);
        camera = RefHolder::Instance()->mainCam->GetComponent<engine::Camera>();
        ASSERT_NE(camera, nullptr);
    }

    CurveShaderController* bend = nullptr;
    engine::Camera* camera = nullptr;
};

// Each road point further ahead must be drawn higher on the screen than the
// nearer ones, or the nearer road hides it (the bend's crest), and inside the view.
TEST_F(BendViewTest, RoadStaysInViewToTheFogsEndOnEveryTurn) {
    const float aspect = 16.f / 9.f;
    const float fogEnd = engine::RenderSettings::fogEndDistance();
    const engine::Vec3 cam = camera->transform().position();
    const engine::Vec3 runner = RefHolder::Instance()->thePlayer->transform().position();
    for (float side : {-CurveShaderController::kTurnSide, 0.f, CurveShaderController::kTurnSide}) {
        float lastY = -1.f;
        for (float dz = 8.f; dz <= fogEnd + 1e-3f; dz += 4.f) {
            const engine::Vec3 road(runner.x, 0.f, cam.z + dz);
            const engine::Vec3 drawn = road + CurveShaderController::BendOffset(side, bend->Ystrength, dz);
            const engine::Vec3 v = camera->WorldToViewportPoint(drawn, aspect);
            ASSERT_TRUE(v.z > camera->nearClipPlane && v.x > 0.f && v.x < 1.f && v.y > 0.f && v.y < 1.f)
                << "the road " << dz << " units ahead is drawn outside the view at (" << v.x << ", " << v.y
                << ") with side " << side << " and back " << bend->Ystrength;
            ASSERT_GT(v.y, lastY) << "the road " << dz << " units ahead is hidden behind the crest (side " << side
                                  << ", back " << bend->Ystrength << ", fog end " << fogEnd << ")";
            lastY = v.y;
        }
    }
}

TEST_F(BendViewTest, PinnedEffectsSitOnTheBentRoad) {
    const engine::Vec3 cam = camera->transform().position();
    auto* fx = world.CreateGameObject("Fx");
    const engine::Vec3 spawned(0.f, 0.5f, cam.z + 60.f);
    fx->transform().SetPosition(spawned);
    fx->AddComponent<ParticleCurver>();
    Step();
    // Where the renderer draws a road point at the effect's track position.
    const float dz = spawned.z - camera->transform().position().z;
    const engine::Vec3 want = spawned + CurveShaderController::BendOffset(bend->currentSide, bend->currentBack, dz);
    EXPECT_NEAR(fx->transform().position().x, want.x, 0.05f);
    EXPECT_NEAR(fx->transform().position().y, want.y, 0.05f);
    const engine::Vec3 v = camera->WorldToViewportPoint(fx->transform().position(), 16.f / 9.f);
    EXPECT_TRUE(v.x > 0.f && v.x < 1.f && v.y > 0.f && v.y < 1.f) << "the effect left the view: " << v.x << ", " << v.y;
}

}  // namespace
}  // namespace game::testing
