// The ground obstacle pool: set-up, placement depth and turn, take-back
// behind the runner, the hold while obstacles are off, biome swaps and the
// nearest-first clear.
#include <algorithm>
#include <cmath>

#include "game/track/ObstacleReuser.h"
#include "tests/game/track/PoolFixture.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vec3;

// Turn about the vertical axis, taken from the forward vector: 0 looks along +z and 90 along +x.
// Negative angles are raised by 360, so -90 reads as 270.
float YawDegrees(const GameObject& go) {
    const Vec3 f = go.transform().forward();
    float yaw = glm::degrees(std::atan2(f.x, f.z));
    return yaw < 0.f ? yaw + 360.f : yaw;
}

class ObstacleReuserTest : public PoolTest {
protected:
    // Gives the pool one template of each of the four kinds for biomes 0 to 2. The biome number
    // ends each name, which is how the tests tell from a copy where it came from. No obstacle is
    // placed yet; tests call InitByLevelControls themselves.
    void SetUp() override {
        PoolTest::SetUp();
        Build([this](engine::World& w) {
            pool = w.CreateGameObject("ObstacleReuser")->AddComponent<ObstacleReuser>();
            pool->player = runner;
            for (int biome = 0; biome < 3; ++biome) {
                const std::string n = std::to_string(biome);
                pool->spread.push_back(PoolTemplate("Spread_" + n, 3));
                pool->jumpObstacle.push_back(PoolTemplate("Jump_" + n, 2));
                // Slide bars are built turned a quarter; their copies keep it.
                auto bar = PoolTemplate("Slide_" + n, 2);
                // Wraps the plain template in a second one that builds it and then turns the root.
                // The lambda holds `bar` by value, so the inner template lives as long as the
                // wrapper.
                pool->slideObstacle.push_back(engine::MakePrefab("Slide_" + n, [bar](GameObject& root) {
                    bar->build(root);
                    root.transform().SetRotation(glm::angleAxis(glm::radians(90.f), Vec3(0, 1, 0)));
                }));
                pool->ShakeFallObstacles.push_back(PoolTemplate("ShakeFall_" + n, 2, true));
            }
        });
        RunnerAt(0.f);
    }

    // Compares addresses only, so a pointer to an object that has left the list can be passed.
    bool Placed(const GameObject* go) const {
        return std::any_of(pool->activeObstacles.begin(), pool->activeObstacles.end(),
                           [go](const auto& r) { return r.get() == go; });
    }
    std::vector<GameObject*> PlacedObjects() const {
        std::vector<GameObject*> out;
        for (auto& r : pool->activeObstacles) out.push_back(r.get());
        return out;
    }

    ObstacleReuser* pool = nullptr;
};

TEST_F(ObstacleReuserTest, SetUpPlacesFiveAheadAndPoolsThree) {
    EXPECT_EQ(pool->maxActive, 4) << "before the set-up";
    EXPECT_EQ(pool->placedCount(), 0);
    RunnerAt(10.f);
    // Set-up makes two copies of each of the four kinds, eight in all: five are placed and three
    // wait inactive. It also raises maxActive from 4 to 5.
    pool->InitByLevelControls(1);
    ASSERT_EQ(pool->placedCount(), 5);
    EXPECT_EQ(pool->pooledCount(), 3);
    EXPECT_EQ(pool->maxActive, 5);
    float previous = 0.f;
    for (GameObject* go : PlacedObjects()) {
        const Vec3 p = go->transform().position();
        EXPECT_TRUE(go->activeSelf());
        EXPECT_NE(go->name().find("_1"), std::string::npos) << go->name();
        EXPECT_FLOAT_EQ(p.y, 0.5f);
        EXPECT_GE(p.x, -6.f);
        EXPECT_LE(p.x, 6.f);
        // The runner is at 10 and the nearest draw is 90 ahead, so nothing may land before 100.
        EXPECT_GE(p.z, 100.f);
        // Either a fresh draw 90..125 ahead or one step past the previous placement.
        EXPECT_TRUE(p.z <= 135.f || std::fabs(p.z - (previous + 35.f)) < 1e-3f) << p.z;
        previous = p.z;
    }
    // The mark is the depth of the latest placement, which the next one is measured against.
    EXPECT_FLOAT_EQ(pool->spawnMark, previous);
    for (auto& pooled : pool->inactivePool) EXPECT_FALSE(pooled->activeSelf());
}

TEST_F(ObstacleReuserTest, APlacementBelowTheLastMarkGoesOneGapPastIt) {
    struct Case {
        float spawnMark, drawnAhead, expectedZ;
    };
    // Runner at 30: a placement is drawn at 30 + 90 + drawnAhead.
    for (const Case& c : {Case{130.f, 0.f, 165.f}, Case{130.f, 11.f, 131.f}, Case{130.f, 10.f, 130.f}}) {
        pool->InitByLevelControls(0);
        RunnerAt(30.f);
        // With the runner at 30 and the mark at 130, a draw of 0 lands at 120, below the mark, and
        // is moved to 130 + 35 = 165. Draws of 10 and 11 land at 130 and 131 and stay, so a depth
        // equal to the mark is accepted.
        pool->spawnMark = c.spawnMark;
        // Draws are used in a fixed order: which pooled copy, depth as a share of the 35 span,
        // sideways position, turn, variant. 0.5 sideways is the middle of -6 to 6, hence x = 0. A
        // slide bar would skip the turn and take the fourth value as its variant.
        engine::Random::Script({0.0, c.drawnAhead / 35.0, 0.5, 0.0, 0.0});
        pool->SpawnNext();
        GameObject* placed = pool->activeObstacles.back().get();
        EXPECT_NEAR(placed->transform().position().z, c.expectedZ, 1e-3f) << "drawn " << c.drawnAhead;
        EXPECT_NEAR(pool->spawnMark, c.expectedZ, 1e-3f);
        EXPECT_NEAR(placed->transform().position().x, 0.f, 1e-4f);
    }
}

TEST_F(ObstacleReuserTest, SlideBarsKeepTheirTurnAndOthersTakeTheDrawnOne) {
    // Pool order: spread, spread, jump, jump, slide, slide, shakefall, shakefall.
    engine::Random::Script({4.5 / 8, 0.0, 0.5, /*variant*/ 0.0,   // a slide bar: no turn drawn
                            0.0, 0.0, 0.5, /*turn*/ 0.25, 0.0});  // a spread, turned 90
    // 4.5 / 8 falls in the middle of slot 4, the first slide bar of the eight. Both copies end up
    // at 90 degrees for different reasons: the bar keeps its built quarter turn, while the spread
    // gets 0.25 * 360.
    pool->InitByLevelControls(0);
    GameObject* slide = pool->activeObstacles[0].get();
    GameObject* spread = pool->activeObstacles[1].get();
    ASSERT_NE(slide->name().find("Slide_0"), std::string::npos);
    ASSERT_NE(spread->name().find("Spread_0"), std::string::npos);
    EXPECT_NEAR(YawDegrees(*slide), 90.f, 1e-3f);
    EXPECT_NEAR(YawDegrees(*spread), 90.f, 1e-3f);

    // A slide bar of another biome is no longer exempt.
    pool->changeBiome(1);
    // Both lists are emptied so that the biome 0 bar is the only copy to draw. With biome 1
    // current it counts as an ordinary obstacle, and the drawn 0.5 turns it to 180.
    pool->activeObstacles.clear();
    pool->inactivePool.clear();
    pool->AddToPool(pool->slideObstacle[0], 1);
    engine::Random::Script({0.0, 0.0, 0.5, 0.5, 0.0});
    pool->SpawnNext();
    EXPECT_NEAR(YawDegrees(*pool->activeObstacles.back()), 180.f, 1e-3f);
}

TEST_F(ObstacleReuserTest, TheDrawnVariantIsTheOnlyOneShown) {
    struct Case {
        const char* name;
        bool shakeFall;
        double draw;
        int shown;
    };
    // The variant is the draw times the child count, rounded down: 0.7 * 3 = 2.1 shows child 2 and
    // 0.4 * 3 = 1.2 shows child 1. "shakefall" is found in a name whatever its case, and such
    // copies keep their variants under Root/Model.
    for (const Case& c : {Case{"Rock", false, 0.0, 0}, Case{"Rock", false, 0.7, 2}, Case{"BigShAkEfAlLTree", true, 0.4, 1},
                          Case{"shakefall", true, 0.99, 2}}) {
        GameObject* copy = engine::Instantiate(PoolTemplate(c.name, 3, c.shakeFall));
        engine::Transform* holder = copy->transform().Find(c.shakeFall ? "Root/Model" : "Model");
        ASSERT_TRUE(holder);
        engine::Random::Script({c.draw});
        pool->ActivateRandomModel(*copy);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(holder->GetChild(i)->gameObject().activeSelf(), i == c.shown) << c.name << " variant " << i;
    }
}

TEST_F(ObstacleReuserTest, AnObstaclePassedByMoreThanSixIsReplacedInTheSameFrame) {
    pool->InitByLevelControls(0);
    SetState(GameState::Playing);
    // Each placement lies at or beyond the one before it, so the first in the list is also the
    // nearest and the first to be passed.
    GameObject* first = pool->activeObstacles[0].get();
    const float z = first->transform().position().z;

    RunnerAt(z + 6.f);
    Step();
    EXPECT_TRUE(Placed(first)) << "exactly 6 behind stays";
    EXPECT_FLOAT_EQ(first->transform().position().z, z);

    RunnerAt(z + 6.05f);
    Step();
    EXPECT_EQ(pool->placedCount(), 5);
    EXPECT_EQ(pool->pooledCount(), 3);
    EXPECT_GE(pool->activeObstacles.back()->transform().position().z, z + 6.05f + 90.f);
    // The passed copy goes back to the pool before the replacement is drawn, so it may itself be
    // drawn again. Both outcomes are right: placed anew at least 96 past its old depth and active,
    // or left in the pool and inactive.
    const bool placedAgain = Placed(first);
    EXPECT_TRUE(!placedAgain || first->transform().position().z >= z + 96.f);
    EXPECT_EQ(first->activeSelf(), placedAgain);
}

TEST_F(ObstacleReuserTest, NothingIsTakenBackOutsidePlayingOrWhileObstaclesAreOff) {
    pool->InitByLevelControls(0);
    const std::vector<GameObject*> before = PlacedObjects();
    // Far beyond all five obstacles, so each of them is due at once. They are held while the game
    // is in the menu or obstacles are off, and the first frame with both conditions met replaces
    // all five, at 1000 + 90 or further.
    RunnerAt(1000.f);
    StepSeconds(1.0);
    EXPECT_EQ(PlacedObjects(), before) << "menu";

    SetState(GameState::Playing);
    ObstaclesOn(false);
    StepSeconds(1.0);
    EXPECT_EQ(PlacedObjects(), before) << "obstacles off";

    ObstaclesOn(true);
    Step();
    ASSERT_EQ(pool->placedCount(), 5);
    for (GameObject* go : PlacedObjects()) EXPECT_GE(go->transform().position().z, 1090.f);
}

TEST_F(ObstacleReuserTest, ABiomeChangeReplacesTheOldObstaclesOneByOneAsTheyArePassed) {
    pool->InitByLevelControls(0);
    SetState(GameState::Playing);
    const std::vector<GameObject*> old = PlacedObjects();
    pool->changeBiome(2);
    Step();
    EXPECT_EQ(PlacedObjects(), old) << "placed ones stay";
    // Changing biome fills the pool with eight copies of the new biome, while the five placed ones
    // are only marked. They stay on the road until passed, so nothing vanishes in front of the
    // runner.
    EXPECT_EQ(pool->markedCount(), 5);
    ASSERT_EQ(pool->pooledCount(), 8);
    for (auto& pooled : pool->inactivePool) EXPECT_NE(pooled->name().find("_2"), std::string::npos);

    // These references turn false once their object is destroyed, whereas the raw pointers in
    // `old` must not be followed after that. For the same reason the depths are copied out before
    // the runner passes anything.
    std::vector<engine::Ref<GameObject>> oldRefs(old.begin(), old.end());
    std::vector<float> zs;
    for (GameObject* go : old) zs.push_back(go->transform().position().z);
    std::sort(zs.begin(), zs.end());
    RunnerAt(zs[0] + 7.f);
    Step();
    // A marked copy is destroyed when passed and does not return to the pool. Its replacement
    // comes from the new biome, so the placed count stays at five.
    EXPECT_EQ(pool->markedCount(), 4);
    EXPECT_EQ(pool->placedCount(), 5);
    EXPECT_NE(pool->activeObstacles.back()->name().find("_2"), std::string::npos);

    RunnerAt(zs.back() + 7.f);
    Step(2);
    EXPECT_EQ(pool->markedCount(), 0);
    for (auto& ref : oldRefs) EXPECT_FALSE(ref) << "passed old copies are destroyed";
    for (GameObject* go : PlacedObjects()) EXPECT_NE(go->name().find("_2"), std::string::npos);
    // Only the eight copies of the new biome are left, whether placed or pooled.
    EXPECT_EQ(pool->placedCount() + pool->pooledCount(), 8);
}

TEST_F(ObstacleReuserTest, ClearHidesTheNearestShownObstaclesAheadWithExplosionsAtTheRunner) {
    pool->InitByLevelControls(0);
    runner->transform().SetPosition(Vec3(1.f, 0.f, 100.f));
    // Depths relative to the runner, out of order on purpose: by distance ahead the order is index
    // 2 (10), 4 (20), 0 (30), while 1 and 3 lie behind.
    const float offsets[] = {30.f, -5.f, 10.f, -10.f, 20.f};
    std::vector<GameObject*> placed = PlacedObjects();
    for (size_t i = 0; i < placed.size(); ++i) placed[i]->transform().SetPosition(Vec3(0.f, 0.5f, 100.f + offsets[i]));

    EXPECT_EQ(pool->ClearClosestObstacles(2), 2);
    EXPECT_FALSE(placed[2]->activeSelf());
    EXPECT_FALSE(placed[4]->activeSelf());
    EXPECT_TRUE(placed[0]->activeSelf()) << "the farthest one ahead is left";

    // The argument is an upper limit and the result is the number really hidden. Only the one at
    // 30 is still shown ahead, so asking for five gives 1, and the next call gives 0.
    EXPECT_EQ(pool->ClearClosestObstacles(5), 1);
    EXPECT_FALSE(placed[0]->activeSelf());
    EXPECT_TRUE(placed[1]->activeSelf()) << "behind the runner";
    EXPECT_TRUE(placed[3]->activeSelf());
    EXPECT_EQ(pool->ClearClosestObstacles(5), 0);
    EXPECT_EQ(pool->placedCount(), 5) << "cleared ones stay placed until passed";

    const auto blasts = Effects("Explosion");
    // One explosion for each obstacle hidden, 2 + 1, and each at the runner's position, not at the
    // obstacle's.
    ASSERT_EQ(blasts.size(), 3u);
    for (const Vec3& at : blasts) EXPECT_EQ(at, Vec3(1.f, 0.f, 100.f));
}

TEST_F(ObstacleReuserTest, TheClearOperationsForwardThroughTheRunContext) {
    pool->InitByLevelControls(0);
    RefHolder::Instance()->obstacleReuser = pool;
    std::string error;
    EXPECT_TRUE(engine::Operations::Call("RefHolder.ClearClosestObstacles", {10}, &error)) << error;
    // Ten are asked for, but only the five placed ahead can be cleared.
    EXPECT_EQ(Effects("Explosion").size(), 5u);
    EXPECT_FALSE(engine::Operations::Call("RefHolder.ClearClosestObstacles", {"x"}, &error));
    // Biomes run from 0 to 2 here, so 3 is refused and the error text names the value.
    EXPECT_FALSE(engine::Operations::Call("ObstacleReuser.InitByLevelControls", {3}, &error));
    EXPECT_NE(error.find("3"), std::string::npos);
    RefHolder::Instance()->obstacleReuser = nullptr;
    EXPECT_FALSE(engine::Operations::Call("RefHolder.ClearClosestObstacles", {1}, &error));

    // The dump still has the ground pool although the RefHolder reference was just set to null.
    // The hidden obstacles count as placed.
    const auto section = engine::Operations::Snapshot()["pools"]["ground"];
    EXPECT_EQ(section["placed"], 5);
    EXPECT_EQ(section["pooled"], 3);
    EXPECT_EQ(section["marked"], 0);
}

}  // namespace
}  // namespace game::testing
