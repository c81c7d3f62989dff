/*
 * Starts a level from a rank grade and changes its biome during the run. SetCurrentRank turns the
 * grade into a multiplier and starts the staged build, which starts the biome loop, draws a biome
 * and then sets up the ground, running and flying pools with a wait before each. The loop and the
 * button both begin a warp, wait, and end in SwapBiome. Build and swap share currentMapIndex,
 * which the swap reads to avoid repeating a biome. Each routine tests its Ref after a wait, since
 * the component may be gone by then.
 */
#include "game/track/LevelControls.h"

#include <array>
#include <utility>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/run/GameManager.h"
#include "game/bosses/BossManager.h"
#include "game/pickups/SkillManager.h"
#include "game/pickups/WingItem.h"
#include "game/profile/PlayerData.h"
#include "game/track/FlyingObstacles.h"
#include "game/track/LightingManager.h"
#include "game/track/ObstacleReuser.h"
#include "game/track/RunningObstacle.h"
#include "game/track/SegmentGen.h"
#include "game/track/ThemeLoader.h"
#include "game/ui/UIManager.h"

namespace game {

engine::SingleInstance<LevelControls> LevelControls::instance_;

namespace {

// Names are compared whole and by case: "SS" gives 7 and is not caught by "S", while "ss" gives
// nothing.
constexpr std::array<std::pair<std::string_view, int>, 8> kGradeMap{{
    {"E", 1}, {"D", 2}, {"C", 3}, {"B", 4}, {"A", 5}, {"S", 6}, {"SS", 7}, {"SSS", 8},
}};

bool IsPlaying() {
    auto* gm = GameManager::Instance();
    return gm && gm->CurrentState() == GameState::Playing;
}

void StartBiomeWarp() {
    // Without a skill manager or wing item there is no warp, but the callers go on to swap the
    // biome all the same.
    if (SkillManager* skills = SkillManager::Instance(); skills && skills->wingItem) skills->wingItem->changeBiome();
}

engine::Operations::Json Position(const engine::Vec3& p) { return {p.x, p.y, p.z}; }

}  // namespace

std::optional<int> LevelControls::GradeMultiplier(std::string_view grade) {
    for (const auto& [name, multiplier] : kGradeMap)
        if (name == grade) return multiplier;
    return std::nullopt;
}

void LevelControls::Awake() {
    if (!instance_.Claim(*this)) return;
    RegisterOperations();
}

void LevelControls::OnDestroy() {
    // Only the holder of the slot gets past this, so destroying a duplicate leaves the registered
    // operations in place.
    if (!instance_.Release(*this)) return;
    if (!registered_) return;
    engine::Operations::Unregister("LevelControls.SetCurrentRank");
    engine::Operations::Unregister("LevelControls.ChangeBiomeNow");
    engine::Operations::UnregisterSection("track");
}

void LevelControls::RegisterOperations() {
    using Json = engine::Operations::Json;
    engine::Operations::Register("LevelControls.SetCurrentRank", [](const Json& args, std::string* error) {
        if (!engine::ArgCount(args, 1, error)) return false;
        auto grade = engine::ArgString(args, 0, error);
        if (!grade) return false;
        // The component is looked up when the operation runs, not captured, so a call made without
        // one ends in an error text.
        auto* self = Instance();
        if (!self) {
            if (error) *error = "no LevelControls in the scene";
            return false;
        }
        if (!self->SetCurrentRank(*grade)) {
            if (error) *error = "rank grade '" + *grade + "' is not in the grade map";
            return false;
        }
        return true;
    });
    engine::Operations::Register("LevelControls.ChangeBiomeNow", [](const Json& args, std::string* error) {
        if (!engine::ArgCount(args, 0, error)) return false;
        auto* self = Instance();
        if (!self) {
            if (error) *error = "no LevelControls in the scene";
            return false;
        }
        // Success means the request was passed on; outside Playing the call does nothing and still
        // reports true.
        self->ChangeBiomeNow();
        return true;
    });
    engine::Operations::RegisterSection("track", [] {
        Json out = Json::object();
        auto* self = Instance();
        if (!self) return out;
        out["currentMapIndex"] = self->currentMapIndex;
        out["buildStage"] = static_cast<int>(self->buildStage_);
        ThemeLoader* loader = self->themeLoader.get();
        out["isLoading"] = loader && loader->isLoading;
        out["biome"] = loader && loader->currentScene.isLoaded() ? loader->currentScene.name() : std::string();
        Json segments = Json::array();
        // Without a loader or generator the list stays empty and currentSegment is left out. Null
        // pieces are skipped, so the list can be shorter than activeCount.
        if (SegmentGen* gen = loader ? loader->segmentGen.get() : nullptr) {
            for (int i = 0; i < gen->activeCount(); ++i)
                if (engine::GameObject* piece = gen->activeAt(i))
                    segments.push_back({{"name", piece->name()}, {"position", Position(piece->transform().position())}});
            out["currentSegment"] = gen->currentSegment;
        }
        out["segments"] = std::move(segments);
        return out;
    });
    registered_ = true;
}

bool LevelControls::SetCurrentRank(const std::string& playerRank) {
    const std::optional<int> multiplier = GradeMultiplier(playerRank);
    // An unknown grade returns before anything is changed or started, so an earlier build keeps
    // running.
    if (!multiplier) {
        engine::Log::Error("level start stopped: rank grade '" + playerRank + "' is not in the grade map");
        return false;
    }
    rankMultipler_ = *multiplier;
    // The profile gets its own copy of the multiplier when there is one; the level start does not
    // depend on it.
    if (PlayerData* profile = PlayerData::Instance()) profile->rankMultipler = *multiplier;
    // The fade that lifts the black start-up cover runs on the shell.
    if (UIManager* shell = UIManager::Instance()) engine::StartRoutine(*shell, shell->fadeInAndOut(kFadeDuration));
    // Two staged builds side by side would each set the pools up again.
    engine::StopRoutine(stagedBuild_);
    stagedBuild_ = engine::StartRoutine(*this, StagedBuild(this));
    return true;
}

void LevelControls::StartBiomeChangerLoop() {
    // Stopping the old loop first keeps a single one alive when a second level start comes through
    // here, and the check interval then counts from the beginning.
    engine::StopRoutine(biomeLoop_);
    biomeLoop_ = engine::StartRoutine(*this, BiomeChangerLoop(this));
}

engine::Routine LevelControls::StagedBuild(engine::Ref<LevelControls> self) {
    self->StartBiomeChangerLoop();
    self->buildStage_ = BuildStage::Loop;
    co_await engine::Seconds{kBiomeDelay};
    if (!self) co_return;

    const int index = engine::Random::Range(0, kBiomeCount);
    self->currentMapIndex = index;
    // Every target of the build is optional. The stage moves on even when one is missing, so
    // buildStage_ tells how far the timing has come, not which parts exist.
    if (self->themeLoader) self->themeLoader->LoadTheme(index);
    self->buildStage_ = BuildStage::Biome;

    co_await engine::Seconds{kGroundPoolDelay};
    if (!self) co_return;
    if (self->obstacleReuser) self->obstacleReuser->InitByLevelControls(index);
    self->buildStage_ = BuildStage::GroundPool;

    co_await engine::Seconds{kRunningPoolDelay};
    if (!self) co_return;
    if (self->runningObstacle) self->runningObstacle->InitRunningObstacle(index);
    self->buildStage_ = BuildStage::RunningPool;

    co_await engine::Seconds{kFlyingPoolDelay};
    if (!self) co_return;
    if (self->flyingObstacles) self->flyingObstacles->InitFlyingObstacle(index);
    self->buildStage_ = BuildStage::FlyingPool;
}

engine::Routine LevelControls::BiomeChangerLoop(engine::Ref<LevelControls> self) {
    while (self) {
        engine::Log::Info("Biome change check");
        co_await engine::Seconds{kBiomeCheckInterval};
        if (!self) co_return;
        // A roll equal to the chance still counts as a change; only a larger one is turned down.
        if (engine::Random::Value() > kBiomeChangeChance) {
            engine::Log::Info("Biome change roll: no change");
            continue;
        }
        // A winning roll that falls outside Playing or while no boss may spawn is dropped, not
        // saved: the next try comes after another full interval.
        if (!IsPlaying() || !BossManager::CanSpawn()) continue;
        StartBiomeWarp();
        co_await engine::Seconds{kAutoSwapDelay};
        if (!self) co_return;
        // False leaves the hour of the day alone; only the button's swap also draws a new one.
        const int index = self->SwapBiome(false);
        engine::Log::Joined(engine::LogLevel::Info, {"Biome Changed to Index: ", engine::IntText(index).view()});
    }
}

void LevelControls::ChangeBiomeNow() {
    // Playing is the only condition here: neither the chance roll nor the boss flag of the loop
    // applies.
    if (!IsPlaying()) return;
    engine::StartRoutine(*this, ButtonChange(this));
}

engine::Routine LevelControls::ButtonChange(engine::Ref<LevelControls> self) {
    StartBiomeWarp();
    // The swap waits so that the warp is already under way when the theme and pools change.
    co_await engine::Seconds{kButtonSwapDelay};
    if (!self) co_return;
    const int index = self->SwapBiome(true);
    engine::Log::Info(engine::Format::Composite("[Button] Biome Changed to Index: {0}", index));
}

int LevelControls::SwapBiome(bool randomHour) {
    // Redraws until the index differs: with biome 2 current, draws of 2, 2, 0 give 0. This needs
    // at least two biomes, as with a single one the loop would not end.
    int index = engine::Random::Range(0, kBiomeCount);
    while (index == currentMapIndex) index = engine::Random::Range(0, kBiomeCount);
    currentMapIndex = index;
    if (randomHour) {
        const float hour = engine::Random::Range(0.f, 24.f);
        if (lightingManager) lightingManager->TimeOfDay = hour;
    }
    // The new index goes to the theme and to the ground and running pools. The flying pool is left
    // out because its one template serves every biome.
    if (themeLoader) themeLoader->LoadTheme(index);
    if (obstacleReuser) obstacleReuser->changeBiome(index);
    if (runningObstacle) runningObstacle->changeBiome(index);
    return index;
}

}  // namespace game
