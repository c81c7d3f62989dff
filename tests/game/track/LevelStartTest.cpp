/*
 * Checks what follows a level start: the grade is looked up, the build stages come at fixed times,
 * and the biome then changes by chance or by the button. SetCurrentRank starts the build and the
 * biome loop together. A swap sets currentMapIndex first and then has ThemeLoader exchange the
 * biome scene, so index and loaded scene can differ for a few frames, or for longer when a second
 * load is dropped. Random draws are scripted in the order the code uses them, and the world is
 * stepped to just before and just after each due time.
 */
#include <algorithm>
#include <string>

#include "engine/core/Prefs.h"
#include "game/track/FlyingObstacles.h"
#include "game/track/ObstacleReuser.h"
#include "game/track/RunningObstacle.h"
#include "tests/game/track/LevelFixture.h"

namespace game::testing {
namespace {

using Stage = LevelControls::BuildStage;

// Starts each test on the reduced track scene with one frame already run and no grade set. The
// base SetUp has to come first, as it registers the scene that BuildTrackScene loads.
class LevelStartTest : public TrackTest {
protected:
    void SetUp() override {
        TrackTest::SetUp();
        BuildTrackScene();
        Step();
    }
};

TEST_F(LevelStartTest, GradeMapGivesTheMultiplier) {
    const std::pair<const char*, int> cases[] = {{"E", 1}, {"D", 2}, {"C", 3}, {"B", 4},
                                                 {"A", 5}, {"S", 6}, {"SS", 7}, {"SSS", 8}};
    for (const auto& [grade, multiplier] : cases) {
        EXPECT_TRUE(level->SetCurrentRank(grade)) << grade;
        EXPECT_EQ(level->rankMultipler(), multiplier) << grade;
    }
}

TEST_F(LevelStartTest, GradeOutsideTheMapStopsTheLevelStart) {
    engine::LogCapture log;
    // The lookup is exact: lower case, a trailing space, an empty string and one S too many are
    // all refused.
    for (const char* grade : {"SSSS", "s", "", "e", "SS "}) {
        EXPECT_FALSE(level->SetCurrentRank(grade)) << grade;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "not in the grade map")) << grade;
        // Emptied for each grade, so every refusal has to log its own error.
        log.Clear();
    }
    EXPECT_EQ(level->rankMultipler(), 1);
    EXPECT_FALSE(level->biomeLoopRunning());
    // Goes past 55.5 s, when the last stage would have come, to show that a refused grade starts
    // no timer at all.
    StepSeconds(60.0);
    EXPECT_EQ(level->buildStage(), Stage::None);
    EXPECT_EQ(level->currentMapIndex, -1);
    EXPECT_EQ(LoadedBiomes(), 0);
}

TEST_F(LevelStartTest, OperationRejectsAGradeOutsideTheMap) {
    std::string error;
    EXPECT_FALSE(engine::Operations::Call("LevelControls.SetCurrentRank", {"SSSS"}, &error));
    EXPECT_NE(error.find("SSSS"), std::string::npos);
    // A number is refused as well; the argument has to be a string from the map.
    EXPECT_FALSE(engine::Operations::Call("LevelControls.SetCurrentRank", {3}, &error));
    EXPECT_TRUE(engine::Operations::Call("LevelControls.SetCurrentRank", {"SSS"}, &error)) << error;
    EXPECT_EQ(level->rankMultipler(), 8);
}

TEST_F(LevelStartTest, StagesComeAtTheirTimesAndNotBefore) {
    engine::Random::Script({BiomeDraw(1)});
    ASSERT_TRUE(level->SetCurrentRank("A"));
    EXPECT_TRUE(level->biomeLoopRunning());
    EXPECT_EQ(level->buildStage(), Stage::Loop);

    struct Due {
        double at;
        Stage stage;
    };
    // Measured from the level start; checked one frame short of each time and one frame past it.
    const Due dues[] = {{0.5, Stage::Biome}, {5.5, Stage::GroundPool}, {20.5, Stage::RunningPool}, {55.5, Stage::FlyingPool}};
    int frame = 0;
    Stage before = Stage::Loop;
    for (const auto& due : dues) {
        const int dueFrame = static_cast<int>(due.at * 120.0 + 0.5);
        // Stops one frame short of the due time, counted from the frame already reached. For the
        // first stage that is 59 steps, then 2 more to frame 61; for the second it is 660 - 1 - 61
        // = 598 steps.
        Step(dueFrame - 1 - frame);
        EXPECT_EQ(level->buildStage(), before) << "before " << due.at;
        Step(2);
        frame = dueFrame + 1;
        EXPECT_EQ(level->buildStage(), due.stage) << "at " << due.at;
        before = due.stage;
        if (due.stage == Stage::Biome) {
            EXPECT_EQ(level->currentMapIndex, 1);
        }
    }
    EXPECT_TRUE(BiomeLoaded(1));
    EXPECT_EQ(LoadedBiomes(), 1);
    EXPECT_EQ(segments->activeCount(), SegmentGen::kMaxActive);
}

TEST_F(LevelStartTest, NothingIsDrawnBeforeHalfASecond) {
    ASSERT_TRUE(level->SetCurrentRank("C"));
    // No draw is scripted here, so only whether a biome has been chosen is checked, 0.05 s before
    // and 0.05 s after the half second.
    StepSeconds(0.45);
    EXPECT_EQ(level->currentMapIndex, -1);
    EXPECT_EQ(LoadedBiomes(), 0);
    StepSeconds(0.1);
    EXPECT_NE(level->currentMapIndex, -1);
}

TEST_F(LevelStartTest, SecondLevelStartStopsTheFirstBuild) {
    engine::Random::Script({BiomeDraw(0)});
    ASSERT_TRUE(level->SetCurrentRank("B"));
    StepSeconds(3.0);
    EXPECT_EQ(level->currentMapIndex, 0);
    ASSERT_TRUE(level->SetCurrentRank("B"));
    StepSeconds(5.0);  // 8 s after the first start: the first build's ground stage (5.5 s) did not come
    EXPECT_EQ(level->buildStage(), Stage::Biome);
    StepSeconds(0.6);  // 5.6 s after the second start
    EXPECT_EQ(level->buildStage(), Stage::GroundPool);
    // The restart ends the old build but must leave the biome loop running.
    EXPECT_TRUE(level->biomeLoopRunning());
}

// The biome-change loop's gates, 35 s after the level start.
TEST_F(LevelStartTest, BiomeChangeGates) {
    // One row per gate. The roll passes up to and including 0.3. logsNoChange is set only for a
    // failed roll, because a closed state or boss gate skips the check without that message.
    struct Case {
        const char* name;
        GameState state;
        bool canSpawnBoss;
        double roll;
        bool changes;
        bool logsNoChange;
    };
    const Case cases[] = {
        {"playing, roll at the chance", GameState::Playing, true, 0.3, true, false},
        {"playing, roll above", GameState::Playing, true, 0.31, false, true},
        {"menu", GameState::MainMenu, true, 0.1, false, false},
        {"game over", GameState::GameOver, true, 0.1, false, false},
        {"boss pending", GameState::Playing, false, 0.1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the scene afresh for each row, so every level start begins with no biome and its
        // own 35 s.
        BuildTrackScene();
        engine::Random::Script({BiomeDraw(0)});
        ASSERT_TRUE(level->SetCurrentRank("A"));
        StepSeconds(34.9);
        ASSERT_EQ(level->currentMapIndex, 0);
        // Gives each row the same state to come from, whatever the row before it left.
        SetState(GameState::MainMenu);
        SetState(c.state);
        BossManager::Instance()->canSpawnBoss = c.canSpawnBoss;
        // Roll, then a swap draw equal to the current biome (drawn again) and one for biome 2.
        engine::Random::Script({c.roll, BiomeDraw(0), BiomeDraw(2)});
        engine::LogCapture log;
        StepSeconds(0.2);
        EXPECT_EQ(log.Contains("roll: no change"), c.logsNoChange);
        StepSeconds(1.6);  // 36.7 s: the swap is due 1.8 s after the check
        EXPECT_EQ(level->currentMapIndex, 0);
        StepSeconds(0.2);
        EXPECT_EQ(level->currentMapIndex, c.changes ? 2 : 0);
        EXPECT_EQ(log.Contains("Biome Changed to Index: 2"), c.changes);
        StepSeconds(0.1);
        EXPECT_EQ(BiomeLoaded(2), c.changes);
        // Holds with and without a change: a swap unloads the old biome, so two are never left
        // loaded.
        EXPECT_EQ(LoadedBiomes(), 1);
    }
}

TEST_F(LevelStartTest, NextCheckComesThirtyFiveSecondsAfterTheSwap) {
    engine::Random::Script({BiomeDraw(1)});
    ASSERT_TRUE(level->SetCurrentRank("A"));
    SetState(GameState::MainMenu);
    SetState(GameState::Playing);
    StepSeconds(34.9);
    // The 0.0 passes the chance. BiomeDraw(2) = 2.5 / 3 = 0.83 gives index 2, which differs from
    // the current 1, so no second swap draw is needed.
    engine::Random::Script({0.0, BiomeDraw(2)});
    StepSeconds(2.1);  // check at 35 s, swap at 36.8 s, its pieces handed over
    ASSERT_EQ(level->currentMapIndex, 2);
    // Replaces the script well before the check at 71.8 s. The wait is counted from the swap at
    // 36.8 s and not from the check at 35 s, which would put the next swap at 71.8 s.
    engine::Random::Script({0.0, BiomeDraw(0)});
    StepSeconds(36.5);  // 73.5 s: the next check came at 71.8 s, its swap is due at 73.6 s
    EXPECT_EQ(level->currentMapIndex, 2);
    StepSeconds(0.3);
    EXPECT_EQ(level->currentMapIndex, 0);
}

TEST_F(LevelStartTest, ButtonChangeOnlyWhilePlaying) {
    engine::Random::Script({BiomeDraw(0)});
    ASSERT_TRUE(level->SetCurrentRank("A"));
    StepSeconds(1.0);
    SetState(GameState::MainMenu);
    level->ChangeBiomeNow();
    // Longer than the button's 3 s, so a press that was only delayed in the menu would show.
    StepSeconds(5.0);
    EXPECT_EQ(level->currentMapIndex, 0);

    SetState(GameState::Playing);
    auto* lighting = Kelmori::LightingManager::Instance();
    ASSERT_NE(lighting, nullptr);
    // The second draw sets the time of day at the swap: 0.25 of 24 hours is the 6 expected below.
    engine::Random::Script({BiomeDraw(1), 0.25});
    EXPECT_TRUE(engine::Operations::Call("LevelControls.ChangeBiomeNow", engine::Operations::Json::array(), nullptr));
    BossManager::Instance()->canSpawnBoss = false;  // the button ignores the boss flag
    StepSeconds(1.0);
    engine::Time::SetTimeScale(0.f);  // a pause holds the 3 s
    StepSeconds(10.0);
    EXPECT_EQ(level->currentMapIndex, 0);
    engine::Time::SetTimeScale(1.f);
    engine::LogCapture log;
    // With the 1 s before the pause this makes 2.9 s of running time; the next 0.2 s pass the due
    // time of 3 s. The 10 s at time scale 0 count for nothing.
    StepSeconds(1.9);
    EXPECT_EQ(level->currentMapIndex, 0);
    StepSeconds(0.2);
    EXPECT_EQ(level->currentMapIndex, 1);
    EXPECT_TRUE(log.Contains("[Button] Biome Changed to Index: 1"));
    // Set once at the swap; the cycle has moved it by at most a few frames since.
    EXPECT_NEAR(lighting->TimeOfDay, 6.f, 0.05f);
    StepSeconds(0.1);
    EXPECT_TRUE(BiomeLoaded(1));
    EXPECT_FALSE(BiomeLoaded(0));
}

TEST_F(LevelStartTest, SecondLoadWhileLoadingIsDroppedButThePoolsFollowIt) {
    engine::Random::Script({BiomeDraw(0)});
    ASSERT_TRUE(level->SetCurrentRank("A"));
    StepSeconds(1.0);
    SetState(GameState::Playing);
    // Each press uses two draws, a biome and a time of day, so the first goes to biome 1 and the
    // second to biome 2.
    engine::Random::Script({BiomeDraw(1), 0.5, BiomeDraw(2), 0.5});
    level->ChangeBiomeNow();
    level->ChangeBiomeNow();
    StepSeconds(3.1);
    // Both swaps have happened, so the index is the second one's, while the scene that arrives is
    // the first one's because its load was still under way.
    EXPECT_EQ(level->currentMapIndex, 2);
    StepSeconds(0.2);
    EXPECT_TRUE(BiomeLoaded(1));
    EXPECT_FALSE(BiomeLoaded(2));
    EXPECT_FALSE(loader->isLoading);
}

TEST_F(LevelStartTest, LoaderClampsTheIndexAndSurvivesAMissingScene) {
    loader->biomeSegments.resize(2);
    // With two entries left, index 2 is past the end and falls back to the last one, 1.
    loader->LoadTheme(2);
    StepSeconds(0.1);
    EXPECT_TRUE(BiomeLoaded(1));

    loader->biomeSegments[0].biomeName = "NoSuchBiome";
    engine::LogCapture log;
    loader->LoadTheme(0);
    StepSeconds(0.1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NoSuchBiome"));
    // The flag has to be cleared on failure too, or later loads would be dropped as if one were
    // still running.
    EXPECT_FALSE(loader->isLoading);
    EXPECT_EQ(LoadedBiomes(), 0) << "the previous biome was unloaded first";
    loader->LoadTheme(1);
    StepSeconds(0.1);
    EXPECT_TRUE(BiomeLoaded(1)) << "a failed load does not block the next one";
}

TEST_F(LevelStartTest, TrackSectionShowsTheBiomeAndTheLaidPieces) {
    engine::Random::Script({BiomeDraw(2)});
    ASSERT_TRUE(level->SetCurrentRank("A"));
    // Past the biome stage at 0.5 s, when the pieces are laid, and long before the next stage.
    StepSeconds(0.7);
    const auto dump = engine::Operations::Snapshot();
    ASSERT_TRUE(dump.contains("track"));
    EXPECT_EQ(dump["track"]["currentMapIndex"], 2);
    EXPECT_EQ(dump["track"]["biome"], BiomeSceneNames()[2]);
    ASSERT_EQ(dump["track"]["segments"].size(), 5u);
    // Index 4 is the last of the five pieces, and [2] is the z part of its position.
    EXPECT_EQ(dump["track"]["segments"][4]["position"][2].get<float>(), 180.f);
}

// The whole game scene, with the obstacle pools.
class LevelStartGameScene : public TrackTest {
protected:
    // Saved preferences are cleared before the load, so the scene does not start from values an
    // earlier test stored. Only level is set here; loader and segments stay null, so these tests
    // have to go through Instance().
    void SetUp() override {
        TrackTest::SetUp();
        engine::Prefs::DeleteAll();
        world.LoadSceneNow(1);
        level = LevelControls::Instance();
        ASSERT_NE(level, nullptr);
    }
};

TEST_F(LevelStartGameScene, StagesSetThePoolsUpWithTheDrawnBiome) {
    auto* ground = ObstacleReuser::Instance();
    auto* running = RunningObstacle::Instance();
    auto* flying = world.FindObjectOfType<FlyingObstacles>(true);
    ASSERT_TRUE(ground && running && flying);
    ASSERT_TRUE(level->SetCurrentRank("S"));
    // The waits add up to 5.4, 5.6, 20.4, 20.6, 55.4 and 55.6 s, one on each side of the three
    // pool stages.
    StepSeconds(5.4);
    EXPECT_EQ(ground->placedCount(), 0);
    StepSeconds(0.2);
    EXPECT_GT(ground->placedCount(), 0);
    EXPECT_EQ(ground->indexFromPlayer, level->currentMapIndex);
    StepSeconds(14.8);
    EXPECT_FALSE(running->loopRunning());
    StepSeconds(0.2);
    EXPECT_TRUE(running->loopRunning());
    StepSeconds(34.8);
    EXPECT_FALSE(flying->loopRunning());
    StepSeconds(0.2);
    EXPECT_TRUE(flying->loopRunning());
}

TEST_F(LevelStartGameScene, TwoSwapsInOneLoadLeaveThePoolsOnTheSecondBiome) {
    ASSERT_TRUE(level->SetCurrentRank("S"));
    // Past the ground stage at 5.5 s, so the pool is already set up when the two swaps reach it.
    StepSeconds(6.0);
    SetState(GameState::MainMenu);
    SetState(GameState::Playing);
    level->ChangeBiomeNow();
    level->ChangeBiomeNow();
    // Both swaps fall due at 3 s; the rest leaves time for the one load to finish.
    StepSeconds(3.3);
    auto* ground = ObstacleReuser::Instance();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->indexFromPlayer, level->currentMapIndex);
    EXPECT_FALSE(BiomeLoaded(level->currentMapIndex)) << "the second load was dropped";
    EXPECT_EQ(LoadedBiomes(), 1);
}

// A reload is a single load, which clears the biome scene with it.
TEST_F(LevelStartGameScene, ReloadUnloadsTheBiomeScene) {
    ASSERT_TRUE(LevelControls::Instance()->SetCurrentRank("E"));
    for (int i = 0; i < 120; ++i) world.Step(1.0 / 120);
    // The game scene and the biome scene that came at 0.5 s.
    ASSERT_EQ(world.loadedSceneCount(), 2);
    engine::SceneManager::ReloadActiveScene();
    // The reload takes effect within this step. Afterwards level still points into the scene that
    // is gone, so the checks fetch the new instances.
    world.Step(1.0 / 120);
    EXPECT_EQ(world.loadedSceneCount(), 1);
    for (const auto& name : BiomeSceneNames()) EXPECT_FALSE(engine::SceneManager::GetSceneByName(name).isLoaded());
    ASSERT_NE(LevelControls::Instance(), nullptr);
    EXPECT_EQ(LevelControls::Instance()->currentMapIndex, -1);
    EXPECT_EQ(ThemeLoader::Instance()->segmentGen->activeCount(), 0);
}

}  // namespace
}  // namespace game::testing
