// Scene data of the obstacles in the whole game scene: references, the
// templates' variant holders and trigger volumes, operations and the dump.
#include <algorithm>
#include <map>

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/run/RefHolder.h"
#include "game/track/FlyingObstacles.h"
#include "game/track/LevelControls.h"
#include "game/track/ObstacleReuser.h"
#include "game/track/RunningNoEnemy.h"
#include "game/track/RunningObstacle.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {
namespace {

class ObstacleSceneTest : public RunCoreTest {};

// Checks on a fresh copy what the pools rely on: a variant holder with at least one child at the
// path its name calls for, the "Obstacle" tag, and a trigger collider on the root itself. A failed
// ASSERT leaves only this function, so a caller's loop goes on to its other templates.
void ExpectObstacleTemplate(const engine::PrefabPtr& source) {
    ASSERT_TRUE(source);
    engine::GameObject* copy = engine::Instantiate(source);
    const bool shakeFall = ObstaclePool::NameContainsShakeFall(copy->name());
    engine::Transform* holder = copy->transform().Find(shakeFall ? "Root/Model" : "Model");
    ASSERT_TRUE(holder) << source->name;
    EXPECT_GE(holder->childCount(), 1) << source->name;
    EXPECT_EQ(copy->tag(), "Obstacle") << source->name;
    auto* volume = copy->GetComponent<engine::Collider>();
    ASSERT_TRUE(volume) << source->name;
    EXPECT_TRUE(volume->isTrigger());
    engine::Destroy(copy);
}

TEST_F(ObstacleSceneTest, ThePoolsAreWiredWithTemplatesThatKeepTheContract) {
    BuildGame();
    auto* context = RefHolder::Instance();
    ASSERT_TRUE(context);
    ObstacleReuser* ground = context->obstacleReuser.get();
    RunningObstacle* running = context->runningObstacle.get();
    FlyingObstacles* flying = context->flyingObstacles.get();
    ASSERT_TRUE(ground && running && flying);
    // The same pools are reached in three ways: through RefHolder, through the static instances
    // and through LevelControls. They must lead to the same objects, or a clear or biome change
    // would act on a different pool from the one in play.
    EXPECT_EQ(ground, ObstacleReuser::Instance());
    EXPECT_EQ(running, RunningObstacle::Instance());
    auto* level = LevelControls::Instance();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->obstacleReuser.get(), ground);
    EXPECT_EQ(level->runningObstacle.get(), running);
    EXPECT_EQ(level->flyingObstacles.get(), flying);
    EXPECT_EQ(ground->player.get(), context->thePlayer.get());

    // The ground and running lists are indexed by biome, so each needs entries 0 to 2: five lists,
    // fifteen templates. The flying list is not read by biome here, and only its first entry is
    // checked.
    for (int biome = 0; biome < 3; ++biome)
        for (const auto* list : {&ground->spread, &ground->jumpObstacle, &ground->slideObstacle,
                                 &ground->ShakeFallObstacles, &running->R_obstalces})
            ExpectObstacleTemplate((*list)[static_cast<size_t>(biome)]);
    ExpectObstacleTemplate(flying->flying_obs.front());
}

// What runs on the road is told apart by outline: every figure is built of
// several parts standing on the road (the UFO hovers), hazards and harmless
// runners have their own proportions (box of all parts, units: width x,
// height y, length z).
TEST_F(ObstacleSceneTest, RunnersOnTheRoadHaveOutlinesOfTheirOwn) {
    BuildGame();
    auto* running = RunningObstacle::Instance();
    auto* harmless = engine::FindObjectOfType<RunningNoEnemy>(true);
    auto* flying = RefHolder::Instance() ? RefHolder::Instance()->flyingObstacles.get() : nullptr;
    ASSERT_TRUE(running && harmless && flying);
    struct Case {
        const char* name;
        engine::Vec3 minSize, maxSize;
        bool onRoad;
    };
    // Figures are not compared with each other; the ranges keep them apart. The tiger is at most
    // 1.0 wide and the cars at least 1.9. Ranges may overlap on one axis, as the horse's and the
    // deer's heights do, so a changed model has to fit on all three.
    const Case cases[] = {
        {"RunningTiger", {0.6f, 1.0f, 2.2f}, {1.0f, 1.5f, 3.0f}, true},  // long and low
        {"RunningCar", {1.9f, 1.3f, 3.4f}, {2.4f, 1.8f, 3.7f}, true},    // wide
        {"RunningPolice", {1.9f, 1.55f, 3.4f}, {2.4f, 1.75f, 3.7f}, true}, // with a light bar on the roof
        {"Horse", {0.4f, 1.9f, 1.8f}, {0.9f, 2.6f, 2.8f}, true},           // narrow and tall
        {"Deer", {0.3f, 2.0f, 1.5f}, {0.9f, 2.6f, 2.2f}, true},            // shorter, antlers over its head
        {"Car2", {1.9f, 1.75f, 3.4f}, {2.4f, 2.1f, 3.7f}, true},           // a pickup's tall cab
        {"UfoFlier", {2.9f, 0.8f, 2.9f}, {3.5f, 1.4f, 3.5f}, false},
    };
    // Keyed by template name, so a name that occurs in several lists or biomes is kept once, with
    // the last one found.
    std::map<std::string, engine::PrefabPtr> templates;
    for (const auto* list : {&running->R_obstalces, &harmless->runnerTemplates, &flying->flying_obs})
        for (const auto& t : *list) templates[t->name] = t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the lookup below, since operator[] on a map would insert a null
        // template for an unknown name.
        ASSERT_TRUE(templates.count(c.name));
        engine::GameObject* copy = engine::Instantiate(templates[c.name]);
        engine::Transform* model = copy->transform().Find("Model");
        ASSERT_TRUE(model);
        const std::vector<engine::Renderer*> parts = model->gameObject().GetComponentsInChildren<engine::Renderer>();
        EXPECT_GE(parts.size(), 5u) << "one box is no figure";
        // Starts inside out, so the first part sets both corners and later ones can only widen the
        // box. Parts reaching from 0 to 0.9 and from 0.8 to 1.4 in height give a size of 1.4. Only
        // renderers under Model are counted.
        engine::Vec3 lo(1e9f), hi(-1e9f);
        for (const engine::Renderer* r : parts) {
            lo = glm::min(lo, r->bounds().min());
            hi = glm::max(hi, r->bounds().max());
        }
        const engine::Vec3 size = hi - lo;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(size[axis], c.minSize[axis]) << "axis " << axis;
            EXPECT_LE(size[axis], c.maxSize[axis]) << "axis " << axis;
        }
        if (c.onRoad) {
            // The root sits half a unit above the road, so the lowest part must end 0.5 below it.
            // The UFO is exempt.
            EXPECT_NEAR(lo.y, copy->transform().position().y - 0.5f, 0.05f) << "stands on the road";
        }
        engine::Destroy(copy);
    }
}

TEST_F(ObstacleSceneTest, OperationsSetUpAndClearThePoolsAndTheDumpCountsThem) {
    BuildGame();
    Step();
    std::string error;
    for (const char* op : {"ObstacleReuser.InitByLevelControls", "RunningObstacle.InitRunningObstacle",
                           "FlyingObstacles.InitFlyingObstacle"})
        ASSERT_TRUE(engine::Operations::Call(op, {1}, &error)) << op << ": " << error;
    // After set-up the ground pool has five placed and three waiting, the running pool three
    // placed, and the flying pool three waiting.
    auto pools = engine::Operations::Snapshot()["pools"];
    EXPECT_EQ(pools["ground"]["placed"], 5);
    EXPECT_EQ(pools["ground"]["pooled"], 3);
    EXPECT_EQ(pools["running"]["placed"], 3);
    EXPECT_EQ(pools["flying"]["pooled"], 3);
    EXPECT_TRUE(engine::Operations::Call("ObstacleReuser.changeBiome", {2}, &error)) << error;
    // Needs a new snapshot, as `pools` was taken before the biome change. All five placed ground
    // obstacles belong to biome 1 and are now marked.
    EXPECT_EQ(engine::Operations::Snapshot()["pools"]["ground"]["marked"], 5);
    // 20 is more than the pools have placed. The clears treat it as a limit, so they succeed even
    // when there are fewer to hide.
    for (const char* op : {"RefHolder.ClearClosestObstacles", "RefHolder.ClearRunningObstacles",
                           "RefHolder.ClearFlyingObstacles"})
        EXPECT_TRUE(engine::Operations::Call(op, {20}, &error)) << op << ": " << error;
    // A negative biome is refused by the operation, not passed on as an index.
    EXPECT_FALSE(engine::Operations::Call("RunningObstacle.changeBiome", {-1}, &error));
}

}  // namespace
}  // namespace game::testing
