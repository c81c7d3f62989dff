// Scene data of the obstacles in the whole game scene: references, the
// templates' variant holders and trigger volumes, operations and the dump.
#include "engine/physics/Collider.h"
#include "game/run/RefHolder.h"
#include "game/track/FlyingObstacles.h"
#include "game/track/LevelControls.h"
#include "game/track/ObstacleReuser.h"
#include "game/track/RunningObstacle.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {
namespace {

class ObstacleSceneTest : public RunCoreTest {};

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
    EXPECT_EQ(ground, ObstacleReuser::Instance());
    EXPECT_EQ(running, RunningObstacle::Instance());
    auto* level = LevelControls::Instance();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->obstacleReuser.get(), ground);
    EXPECT_EQ(level->runningObstacle.get(), running);
    EXPECT_EQ(level->flyingObstacles.get(), flying);
    EXPECT_EQ(ground->player.get(), context->thePlayer.get());

    for (int biome = 0; biome < 3; ++biome)
        for (const auto* list : {&ground->spread, &ground->jumpObstacle, &ground->slideObstacle,
                                 &ground->ShakeFallObstacles, &running->R_obstalces})
            ExpectObstacleTemplate((*list)[static_cast<size_t>(biome)]);
    ExpectObstacleTemplate(flying->flying_obs.front());
}

TEST_F(ObstacleSceneTest, OperationsSetUpAndClearThePoolsAndTheDumpCountsThem) {
    BuildGame();
    Step();
    std::string error;
    for (const char* op : {"ObstacleReuser.InitByLevelControls", "RunningObstacle.InitRunningObstacle",
                           "FlyingObstacles.InitFlyingObstacle"})
        ASSERT_TRUE(engine::Operations::Call(op, {1}, &error)) << op << ": " << error;
    auto pools = engine::Operations::Snapshot()["pools"];
    EXPECT_EQ(pools["ground"]["placed"], 5);
    EXPECT_EQ(pools["ground"]["pooled"], 3);
    EXPECT_EQ(pools["running"]["placed"], 3);
    EXPECT_EQ(pools["flying"]["pooled"], 3);
    EXPECT_TRUE(engine::Operations::Call("ObstacleReuser.changeBiome", {2}, &error)) << error;
    EXPECT_EQ(engine::Operations::Snapshot()["pools"]["ground"]["marked"], 5);
    for (const char* op : {"RefHolder.ClearClosestObstacles", "RefHolder.ClearRunningObstacles",
                           "RefHolder.ClearFlyingObstacles"})
        EXPECT_TRUE(engine::Operations::Call(op, {20}, &error)) << op << ": " << error;
    EXPECT_FALSE(engine::Operations::Call("RunningObstacle.changeBiome", {-1}, &error));
}

}  // namespace
}  // namespace game::testing
