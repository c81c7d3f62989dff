// The whole game scene run headless for 10 simulated minutes at 1/120 s: the
// level start at grade "E", a run in Playing, the three obstacle pools and
// the roadside events live, and the coin magnet held on so that every road
// coin the runner passes is pulled in and collected, the pickups placed by
// their own chances, and every skill used in turn every 15 s from a large
// stock. Reports the median and 99th-percentile frame
// time (budget: median <= 2% of a 120 Hz frame, 167 us), heap allocations
// per steady-state frame (replaced global operator new; the frame's sounds
// are taken as the desktop's audio output takes them), and peak resident
// memory before and after the steady state (it should stay flat). The
// pickups are pooled: the number of pickup objects stays the same, and the
// frames that only sweep passed pickups away are counted with their allocations.
// One boss fight is staged in the steady state (the scheduler's own rolls are
// off): the slime boss under rapid fire (a shot every 0.1 s) with a summon of
// six slimes, until it dies or 30 s have passed; its frames are timed apart,
// and live objects, routines and memory are reported before the fight and
// once its minions, lasers, chest and effects have had 30 s to go.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "game/bosses/BossManager.h"
#include "game/bosses/HomingMissile.h"
#include "game/bosses/SlimeBoss.h"
#include "game/pickups/CollectableRotate.h"
#include "game/pickups/ItemManager.h"
#include "game/pickups/PickupItem.h"
#include "game/pickups/SkillManager.h"
#include "game/profile/PlayerData.h"
#include "game/run/PlayerInfo.h"
#include "game/progress/FinishTrigger.h"
#include "game/run/GameManager.h"
#include "game/run/PlayerInfo.h"
#include "game/run/RefHolder.h"
#include "game/scenes/Scenes.h"

#include "AllocCounter.h"

namespace {

constexpr double kDt = 1.0 / 120.0;
constexpr int kFrames = 10 * 60 * 120;
constexpr int kWarmUpFrames = 70 * 120;  // past the flying pool's stage (55.5 s)
constexpr int kFightFrame = 180 * 120;
constexpr int kFightFrames = 30 * 120;  // at most; the boss may die sooner
constexpr int kSettleFrames = 30 * 120;  // after the death: minions, laser, chest and effects end
constexpr int kShotEvery = 12;           // frames: ten shots a second

long MaxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool Call(const std::string& name, engine::Operations::Json args) {
    if (!engine::Operations::Has(name)) return false;
    std::string error;
    if (engine::Operations::Call(name, args, &error)) return true;
    std::fprintf(stderr, "%s failed: %s\n", name.c_str(), error.c_str());
    return false;
}

int Placed(const char* pool) {
    auto pools = engine::Operations::Snapshot()["pools"];
    return pools.contains(pool) ? pools[pool]["placed"].get<int>() + pools[pool]["pooled"].get<int>() : -1;
}

// With BENCH_LIST set: the root objects by name, and the bosses' section, so
// that a difference in the counts can be traced to what the fight left.
void ListRoots(engine::World& w, const char* when) {
    if (!std::getenv("BENCH_LIST")) return;
    std::map<std::string, int> names;
    w.ForEachObject([&](engine::GameObject& go) {
        if (!go.transform().parent()) ++names[go.name()];
    });
    for (const auto& [name, count] : names) std::printf("  %s: %s x%d\n", when, name.c_str(), count);
    std::printf("  %s: bosses %s\n", when, engine::Operations::Snapshot()["bosses"].dump().c_str());
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(static_cast<double>(v.size()) * q))];
}

}  // namespace

int main() {
    engine::Log::SetStderr(false);
    // BENCH_ALLOC_SITES: print the call stacks of the steady frames' allocations;
    // BENCH_ALLOC_SITES_FROM=S: only of those from S seconds on (what recurs,
    // once the biomes and prefabs have all been seen).
    const bool recordSites = std::getenv("BENCH_ALLOC_SITES") != nullptr;
    const char* sitesFromEnv = std::getenv("BENCH_ALLOC_SITES_FROM");
    const int sitesFrom = std::max(kWarmUpFrames, sitesFromEnv ? std::atoi(sitesFromEnv) * 120 : 0);
    if (recordSites) {
        void* frames[4];
        backtrace(frames, 4);  // loads the unwinder before anything is recorded
    }
    // A device that has closed the boss and shield tutorials: nobody presses
    // their buttons here, and either would stop time for the rest of the run.
    engine::Prefs::SetInt(game::BossManager::kTutorialKey, 0);
    engine::Prefs::SetInt(game::HomingMissile::kTutorialKey, 0);
    game::RegisterScenes();
    // This device has seen the boss and missile tutorials: nobody is there to
    // close them, and each stops scaled time until it is closed.
    engine::Prefs::SetInt("isbosstutorial", 0);
    engine::Prefs::SetInt("ismissiletutorial", 0);
    engine::World w;
    w.LoadSceneNow(1);
    w.Step(kDt);
    const bool ranked = Call("LevelControls.SetCurrentRank", {"E"});
    Call("GameManager.SetGameState", {"Playing"});
    if (auto* profile = game::PlayerData::Instance())
        profile->wingsAmount = profile->starAmount = profile->tntAmount = profile->heartAmount = 100000;
    using SkillOp = void (game::SkillManager::*)();
    const SkillOp skillTurns[] = {&game::SkillManager::skillTNT,      &game::SkillManager::skillHeart,
                                  &game::SkillManager::skillImmortal, &game::SkillManager::passiveRun,
                                  &game::SkillManager::passiveShield, &game::SkillManager::passiveShoot,
                                  &game::SkillManager::skillWings};
    int skillsUsed = 0;
    // Which pickups are shown, to find the frames that toggle one.
    auto shownMask = [] {
        unsigned mask = 0;
        if (auto* items = game::ItemManager::Instance())
            for (size_t i = 0; i < items->items.size(); ++i)
                if (items->items[i] && items->items[i]->gameObject().activeSelf()) mask |= 1u << i;
        return mask;
    };
    const size_t pickupObjects = w.FindObjectsOfType<game::PickupItem>(true).size();
    // Uses counted by the run record, and the bullets (the ammunition counts nothing).
    auto uses = [] {
        const auto* r = game::FinishTrigger::Instance();
        const auto* info = game::PlayerInfo::Instance();
        return (r ? r->starUsed + r->magnetUsed + r->bootsUsed + r->tntUsed + r->wingsUsed + r->heartPickUp : 0) +
               (info ? static_cast<long long>(info->bullets) << 32 : 0);
    };
    int placedFrames = 0, hiddenOnlyFrames = 0;
    long long placedFrameAllocs = 0, hiddenOnlyAllocs = 0;

    std::vector<double> micros;
    micros.reserve(kFrames);
    long long steadyAllocs = 0;
    std::vector<engine::AudioPlayEvent> soundsTaken;
    int framesWithAllocs = 0;
    // The last 200 s: every biome, pool and the fight have been seen once, so
    // what allocates there recurs rather than happening a first time.
    constexpr int kLateFrame = 400 * 120;
    long long lateAllocs = 0;
    int lateFrames = 0, lateFramesWithAllocs = 0;
    long rssBefore = 0;
    bool poolsStaged = false;
    int playingFrames = 0;
    // The fight: its frames, and the world before it and after it has settled.
    std::vector<double> fightMicros;
    int fightEnd = -1, shots = 0;
    size_t objectsBefore = 0, objectsAfter = 0, routinesBefore = 0, routinesAfter = 0;
    long rssFightBefore = 0, rssFightAfter = 0;
    // Frames in which a road coin was collected, and what they allocated.
    int coinFrames = 0;
    long long coinFrameAllocs = 0;
    auto roadCoins = [] { return game::FinishTrigger::Instance() ? game::FinishTrigger::Instance()->coinRun : 0; };
    for (int frame = 0; frame < kFrames; ++frame) {
        if (auto* scheduler = game::BossManager::Instance()) scheduler->isBossOn = false;
        game::SlimeBoss* slime = nullptr;
        if (auto* scheduler = game::BossManager::Instance())
            if (auto* active = scheduler->ActiveBoss()) slime = active->GetComponent<game::SlimeBoss>();
        if (frame == kFightFrame) {
            ListRoots(w, "before");
            objectsBefore = w.objectCount();
            routinesBefore = w.liveRoutineCount();
            rssFightBefore = MaxRssKb();
            Call("BossManager.SpawnBoss", {"Slime"});
        }
        const bool fighting = frame >= kFightFrame && fightEnd < 0;
        if (fighting) {
            if (frame == kFightFrame + 120 && slime) slime->UseSkill2();
            if ((frame - kFightFrame) % kShotEvery == 0) {
                if (auto* info = game::PlayerInfo::Instance()) info->bullets = info->maxBullets;
                shots += Call("RefHolder.passiveShoot", engine::Operations::Json::array());
            }
            if (frame == kFightFrame + kFightFrames && slime && slime->isAlive) slime->KillBoss();
            if (frame > kFightFrame && (!slime || !slime->isAlive)) fightEnd = frame;
        }
        if (fightEnd >= 0 && frame == fightEnd + kSettleFrames) {
            objectsAfter = w.objectCount();
            routinesAfter = w.liveRoutineCount();
            rssFightAfter = MaxRssKb();
            ListRoots(w, "after");
        }
        // The runner is kept invulnerable so that all ten minutes are spent running.
        game::RefHolder::isImmortal = true;
        game::CollectableRotate::MagnetEnable = true;
        if (frame == 56 * 120 && !poolsStaged) {
            // Until the level start calls the pools itself, set them up at their stage times' end.
            if (Placed("ground") <= 0) Call("ObstacleReuser.InitByLevelControls", {0});
            if (Placed("running") <= 0) Call("RunningObstacle.InitRunningObstacle", {0});
            if (Placed("flying") <= 0) Call("FlyingObstacles.InitFlyingObstacle", {0});
            poolsStaged = true;
        }
        if (frame == kWarmUpFrames) rssBefore = MaxRssKb();
        if (frame >= kWarmUpFrames && (frame - kWarmUpFrames) % (15 * 120) == 0)
            if (auto* skills = game::SkillManager::Instance()) {
                (skills->*skillTurns[skillsUsed % std::size(skillTurns)])();
                ++skillsUsed;
            }
        const unsigned shownBefore = shownMask();
        const long long usesBefore = uses();
        const int coinsBefore = roadCoins();
        const long long allocsBefore = gAllocs.load(std::memory_order_relaxed);
        gRecordSites.store(recordSites && frame >= sitesFrom, std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        w.Step(kDt);
        // The frame's sounds are taken as the desktop's audio output takes
        // them each frame (a headless world keeps them until its list is full).
        if (auto* audio = w.FindSystem<engine::AudioSystem>()) audio->Drain(soundsTaken);
        const auto end = std::chrono::steady_clock::now();
        gRecordSites.store(false, std::memory_order_relaxed);
        if (frame < kWarmUpFrames) continue;
        if (auto* gm = game::GameManager::Instance()) playingFrames += gm->CurrentState() == game::GameState::Playing;
        const long long allocs = gAllocs.load(std::memory_order_relaxed) - allocsBefore;
        steadyAllocs += allocs;
        framesWithAllocs += allocs > 0;
        if (frame >= kLateFrame) {
            lateAllocs += allocs;
            ++lateFrames;
            lateFramesWithAllocs += allocs > 0;
        }
        const unsigned shownAfter = shownMask();
        if (shownAfter & ~shownBefore) {
            ++placedFrames;
            placedFrameAllocs += allocs;
        } else if (shownBefore & ~shownAfter && uses() == usesBefore && roadCoins() == coinsBefore) {
            ++hiddenOnlyFrames;
            hiddenOnlyAllocs += allocs;
        }
        if (roadCoins() > coinsBefore) {
            ++coinFrames;
            coinFrameAllocs += allocs;
        }
        const double us = std::chrono::duration<double, std::micro>(end - start).count();
        micros.push_back(us);
        if (fighting) fightMicros.push_back(us);
    }
    const long rssAfter = MaxRssKb();
    std::sort(micros.begin(), micros.end());
    const double median = micros[micros.size() / 2];
    const double p99 = micros[static_cast<size_t>(static_cast<double>(micros.size()) * 0.99)];
    const auto snapshot = engine::Operations::Snapshot();
    std::printf("level start via LevelControls.SetCurrentRank: %s\n", ranked ? "yes" : "no (not registered)");
    std::printf("pools at the end: %s\n", snapshot.contains("pools") ? snapshot["pools"].dump().c_str() : "none");
    std::printf("steady frames: %zu (after %d s warm-up), %d of them Playing\n", micros.size(), kWarmUpFrames / 120,
                playingFrames);
    std::printf("frame time median: %.1f us (%.2f%% of 8.33 ms), p99: %.1f us\n", median, median / 8333.3 * 100.0,
                p99);
    std::printf("allocations: %.4f per steady frame (%lld in all), %d frames of %zu allocated (see "
                "engine/core/README.md)\n",
                static_cast<double>(steadyAllocs) / static_cast<double>(micros.size()), steadyAllocs,
                framesWithAllocs, micros.size());
    std::printf("  of them from 400 s on (everything seen once): %.4f per frame, %d frames of %d allocated\n",
                lateFrames ? static_cast<double>(lateAllocs) / lateFrames : 0.0, lateFramesWithAllocs, lateFrames);
    std::printf("road coins collected in the steady state: %d frames, %.3f allocations per such frame\n", coinFrames,
                coinFrames ? static_cast<double>(coinFrameAllocs) / coinFrames : 0.0);
    const size_t pickupObjectsAfter = w.FindObjectsOfType<game::PickupItem>(true).size();
    std::printf("pickups: %zu pooled objects at the start, %zu at the end; %d frames placed one (%.1f allocations "
                "each: the grow effect), %d frames only swept one away (%.3f allocations each)\n",
                pickupObjects, pickupObjectsAfter, placedFrames,
                placedFrames ? static_cast<double>(placedFrameAllocs) / placedFrames : 0.0, hiddenOnlyFrames,
                hiddenOnlyFrames ? static_cast<double>(hiddenOnlyAllocs) / hiddenOnlyFrames : 0.0);
    const auto* record = game::FinishTrigger::Instance();
    std::printf("skills used: %d; run record uses: star %d, wings %d, tnt %d, hearts %d, magnet %d, boots %d\n",
                skillsUsed, record ? record->starUsed : 0, record ? record->wingsUsed : 0,
                record ? record->tntUsed : 0, record ? record->heartPickUp : 0, record ? record->magnetUsed : 0,
                record ? record->bootsUsed : 0);
    std::printf("peak RSS: %ld kB before steady state, %ld kB after\n", rssBefore, rssAfter);
    std::printf("slime fight: %zu frames, %d shots; frame median %.1f us (%.2f%% of 8.33 ms), p99 %.1f us (%.2f%%)\n",
                fightMicros.size(), shots, Percentile(fightMicros, 0.5), Percentile(fightMicros, 0.5) / 8333.3 * 100.0,
                Percentile(fightMicros, 0.99), Percentile(fightMicros, 0.99) / 8333.3 * 100.0);
    std::printf("live objects: %zu before the fight, %zu %d s after its end; routines %zu and %zu; peak RSS %ld kB and %ld kB\n",
                objectsBefore, objectsAfter, kSettleFrames / 120, routinesBefore, routinesAfter, rssFightBefore,
                rssFightAfter);
    if (recordSites) PrintAllocSites();
    return 0;
}
