#pragma once
// The level start and the biome changes of the game scene. After every
// profile load, SetCurrentRank turns the rank grade into the grade
// multiplier, lifts the black start-up cover (1 s fade) and builds the level
// in timed stages measured from the call: the biome-change loop at once, a
// random biome at 0.5 s, the ground pool at 5.5 s, the running pool at 20.5 s
// and the flying pool at 55.5 s. During a run the loop rolls every 35 s for a
// biome change (chance 0.3, only while Playing and no boss is pending);
// ChangeBiomeNow is the scene control's immediate change.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingleInstance.h"

namespace game {

class ThemeLoader;
class ObstacleReuser;
class RunningObstacle;
class FlyingObstacles;
namespace Kelmori {
class LightingManager;
}

class LevelControls : public engine::Component {
public:
    static constexpr float kBiomeDelay = 0.5f;        // level start -> biome draw
    static constexpr float kGroundPoolDelay = 5.f;    // biome -> ground pool (5.5 s)
    static constexpr float kRunningPoolDelay = 15.f;  // ground -> running pool (20.5 s)
    static constexpr float kFlyingPoolDelay = 35.f;   // running -> flying pool (55.5 s)
    static constexpr float kBiomeCheckInterval = 35.f;
    static constexpr float kBiomeChangeChance = 0.3f;
    static constexpr float kAutoSwapDelay = 1.8f;    // into the warp flight
    static constexpr float kButtonSwapDelay = 3.f;
    static constexpr float kFadeDuration = 1.f;
    static constexpr int kBiomeCount = 3;

    // Stages of the staged build, in order; buildStage() gives the last one reached.
    enum class BuildStage { None, Loop, Biome, GroundPool, RunningPool, FlyingPool };

    static LevelControls* Instance() { return instance_.get(); }

    engine::Ref<ThemeLoader> themeLoader;
    engine::Ref<ObstacleReuser> obstacleReuser;
    engine::Ref<RunningObstacle> runningObstacle;
    engine::Ref<FlyingObstacles> flyingObstacles;
    engine::Ref<Kelmori::LightingManager> lightingManager;
    int currentMapIndex = -1;  // the biome in force; -1 until the first draw

    // The profile's grade map ("E" 1 ... "SSS" 8); nothing for any other text.
    static std::optional<int> GradeMultiplier(std::string_view grade);
    // The multiplier the last level start stored (the profile's rankMultipler).
    int rankMultipler() const { return rankMultipler_; }

    // The level start. False, logged, with nothing started, for a grade
    // outside the grade map. A second call stops the first staged build.
    bool SetCurrentRank(const std::string& playerRank);
    void StartBiomeChangerLoop();
    // Acts only while Playing: warp, then the swap 3 s later with a random hour.
    void ChangeBiomeNow();

    BuildStage buildStage() const { return buildStage_; }
    bool biomeLoopRunning() const { return biomeLoop_.running(); }

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Routine StagedBuild(engine::Ref<LevelControls> self);
    static engine::Routine BiomeChangerLoop(engine::Ref<LevelControls> self);
    static engine::Routine ButtonChange(engine::Ref<LevelControls> self);
    // Draws a biome other than the current one, stores it, loads it and tells
    // the ground and running pools. Returns the new index.
    int SwapBiome(bool randomHour);
    void RegisterOperations();

    static engine::SingleInstance<LevelControls> instance_;
    engine::RoutineHandle biomeLoop_;
    engine::RoutineHandle stagedBuild_;
    BuildStage buildStage_ = BuildStage::None;
    int rankMultipler_ = 1;
    bool registered_ = false;
};

}  // namespace game
