/*
 * Places a marker at the next leaderboard rival's distance and steps it towards the leader as the
 * runner crosses it. InitStartingIndex picks the first rival and MoveToCurrentIndex positions and
 * labels the line; each crossing then lowers currentIndex and moves the line again. currentIndex
 * is the state they share: it counts down through rows sorted best first, and below 0 no rival is
 * left and the object is deactivated. The rows are fetched from the profile on each call, so they
 * must be loaded before the first rival is chosen.
 */
#include "game/progress/LeaderboardLineController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Label.h"
#include "game/effects/AudioManager.h"
#include "game/effects/ParticlesManager.h"
#include "game/profile/PlayerData.h"
#include "game/progress/PointInfo.h"
#include "game/ui/UIManager.h"

namespace game {

engine::Ref<LeaderboardLineController> LeaderboardLineController::instance_;

namespace {

constexpr const char* kPassedTopOne = "🎉 ข้ามอันดับ TOP 1 แล้ว!";

// Null covers both a missing profile and a leaderboard that could not be read; an empty list still
// gives a valid pointer. The pointer leads into the profile's own vector, so it must not be kept
// once the rows may be replaced.
const std::vector<LeaderboardEntry>* Rows() {
    const PlayerData* profile = PlayerData::Instance();
    return profile && profile->leaderboardEntries ? &*profile->leaderboardEntries : nullptr;
}

float RunDistance() { return PointInfo::Instance() ? PointInfo::Instance()->totalScore : 0.f; }
int CheckpointOffset() { return PointInfo::Instance() ? PointInfo::Instance()->addingPoint : 0; }

}  // namespace

float LeaderboardLineController::TrackPosition(const LeaderboardEntry& rival, int checkpointOffset) {
    // In double: both are 32-bit ints and their difference may not be.
    return static_cast<float>(std::max(0.0, static_cast<double>(rival.HighestDistance) - checkpointOffset));
}

// With rows of 90,000, 60,000 and 30,000 and a run of 45,000, the scan passes index 2 and stops at
// index 1, the second place. An equal distance does not count as ahead. Without rows the line
// keeps its index, position and visibility.
void LeaderboardLineController::InitStartingIndex() {
    const std::vector<LeaderboardEntry>* rows = Rows();
    if (!rows || rows->empty()) {
        engine::Log::Warning("❌ ไม่มีข้อมูล leaderboard");
        return;
    }
    // From the lowest best distance up: the first row still ahead.
    const float run = RunDistance();
    for (int i = static_cast<int>(rows->size()) - 1; i >= 0; --i) {
        if (static_cast<float>((*rows)[static_cast<size_t>(i)].HighestDistance) > run) {
            currentIndex = i;
            MoveToCurrentIndex();
            return;
        }
    }
    engine::Log::Info("🎉 ผู้เล่นแซงทุกคนไปแล้ว ไม่มีเส้นให้แสดง");
    gameObject().SetActive(false);
}

void LeaderboardLineController::MoveToCurrentIndex() {
    const std::vector<LeaderboardEntry>* rows = Rows();
    // Guards against an index beyond the present rows. A negative index passes this test, skips
    // the loop and ends in PassedTheLeader.
    if (!rows || currentIndex >= static_cast<int>(rows->size())) {
        engine::Log::Warning("⚠️ ไม่มีข้อมูลอันดับนี้ใน leaderboard");
        return;
    }
    const float run = RunDistance();
    while (currentIndex >= 0) {
        const LeaderboardEntry& rival = (*rows)[static_cast<size_t>(currentIndex)];
        // The comparison is strict: for a run of 45,000 a rival at 45,080 is skipped and one at
        // 45,100 is shown. Only closeness is tested, so finding a better rival at the lower index
        // relies on the best-first order.
        if (std::fabs(static_cast<float>(rival.HighestDistance) - run) < kSkipMargin) {
            --currentIndex;  // too close to show: the next better one
            continue;
        }
        const int place = currentIndex + 1;
        const float z = TrackPosition(rival, CheckpointOffset());
        const engine::Vec3 at = transform().position();
        // Only z follows the rival; x stays as it is, and y is set to yOffset whatever height the
        // line had before.
        transform().SetPosition(engine::Vec3(at.x, yOffset, z));
        if (TOP) TOP->SetText(engine::Format::Composite("-- TOP {0} --", place));
        if (Distance) Distance->SetText(engine::Format::Composite("{0:N0} M.", rival.HighestDistance));
        engine::Log::Info("Rival line: TOP " + std::to_string(place) + " at track position " +
                          engine::Format::Shortest(z) + ", distance " + std::to_string(rival.HighestDistance));
        return;
    }
    PassedTheLeader();
}

void LeaderboardLineController::PassedTheLeader() {
    engine::Log::Info(kPassedTopOne);
    gameObject().SetActive(false);
}

void LeaderboardLineController::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag(playerTag)) return;
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayRespawn();
        audio->PlaySFXByName("ReachLineFx");
    }
    if (ParticlesManager* effects = ParticlesManager::Instance()) {
        engine::Transform& runner = other.transform();
        effects->PlayEffectByScaleWithParent("FireWork", runner.position(), engine::QuatIdentity(),
                                             engine::Vec3(kFireworkScale), &runner, false);
    }
    // The banner must come before the decrement: crossing the line at index 1 announces place 2,
    // and only then does the index drop to 0 for the next rival.
    if (UIManager* shell = UIManager::Instance())
        shell->borrowCheckPoint(engine::Format::Composite("คุณขึ้นอันดับเป็น\n{0}", currentIndex + 1));
    --currentIndex;
    if (currentIndex < 0) PassedTheLeader();
    else MoveToCurrentIndex();
}

void LeaderboardLineController::Awake() {
    instance_ = engine::Ref<LeaderboardLineController>(this);
    RegisterOperations();
}

void LeaderboardLineController::RegisterOperations() {
    using engine::Operations;
    registered_ = true;
    engine::Ref<LeaderboardLineController> self(this);
    // Both methods share one signature, which lets a single loop register them through member
    // pointers. A name added here also needs its own Unregister in OnDestroy.
    for (const auto& [name, member] :
         {std::pair{"LeaderboardLineController.InitStartingIndex", &LeaderboardLineController::InitStartingIndex},
          std::pair{"LeaderboardLineController.MoveToCurrentIndex", &LeaderboardLineController::MoveToCurrentIndex}}) {
        const std::string full = name;
        const auto op = member;  // a plain copy: a structured binding cannot be captured (clang 14)
        Operations::Register(full, [self, full, op](const Operations::Json& args, std::string* err) {
            if (!engine::ArgCount(args, 0, err)) return false;
            if (!self) {
                if (err) *err = full + ": no rival line";
                return false;
            }
            ((*self).*op)();
            return true;
        });
    }
    Operations::RegisterSection("rival", [self]() -> Operations::Json {
        if (!self) return Operations::Json::object();
        const LeaderboardLineController& line = *self;
        const engine::Vec3 p = line.transform().position();
        // place is null while currentIndex is negative, which is so before a rival has been chosen
        // and after the leader has been passed.
        return {{"currentIndex", line.currentIndex},
                {"place", line.currentIndex >= 0 ? Operations::Json(line.currentIndex + 1) : Operations::Json(nullptr)},
                {"shown", line.gameObject().activeSelf()},
                {"position", {p.x, p.y, p.z}},
                {"TOP", line.TOP ? Operations::Json(line.TOP->text()) : Operations::Json(nullptr)},
                {"Distance", line.Distance ? Operations::Json(line.Distance->text()) : Operations::Json(nullptr)}};
    });
}

void LeaderboardLineController::OnDestroy() {
    // This has to happen before the check of instance_ below: otherwise the object would find
    // itself there, take itself for a later line and leave its operations registered.
    if (instance_.get() == this) instance_ = {};
    if (!registered_) return;
    registered_ = false;
    // A later line has taken the names over; they are its own now.
    if (instance_) return;
    engine::Operations::Unregister("LeaderboardLineController.InitStartingIndex");
    engine::Operations::Unregister("LeaderboardLineController.MoveToCurrentIndex");
    engine::Operations::UnregisterSection("rival");
}

}  // namespace game
