/*
 * Turns the runner's z into the run's score and HUD texts, and does the ladder arithmetic for the
 * start offset and the next gate. innitPoint fixes addingPoint, Update adds it to z, and
 * GetNextCheckpoint subtracts it again, because ladder points are counted in score while the gate
 * stands in track units. Awake claims the single instance and registers the script operations;
 * OnDestroy undoes both for the copy that made the claim.
 */
#include "game/progress/PointInfo.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/World.h"
#include "engine/ui/Label.h"
#include "game/run/PlayerInfo.h"
#include "game/run/RefHolder.h"

namespace game {

int PointInfo::coinCount = 0;
engine::SingleInstance<PointInfo> PointInfo::instance_;

namespace {

constexpr const char* kInnitPoint = "PointInfo.innitPoint";
constexpr const char* kNextCheckpoint = "PointInfo.GetNextCheckpoint";

// A script can pass any float; the result saturates instead of overflowing.
int SaturatedInt(double v) {
    // Converting a double outside int's range is undefined, so both ends are cut before the cast.
    // NaN fails both comparisons and needs its own test.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

const PointInfo::LadderBand& PointInfo::BandOf(double score) {
    // Bounds are inclusive and tried in rising order: 50000 is still in the first band, 50001 is
    // in the second.
    for (const LadderBand& band : kLadder)
        if (score <= static_cast<double>(band.upTo)) return band;
    return kLadder.back();
}

int64_t PointInfo::RoundedDistance(float score) {
    const double rounded = std::nearbyint(static_cast<double>(score));  // the default mode: halves to even
    // The negated less-than also catches NaN. The limit lies below int64_t's maximum of about
    // 9.22e18, which keeps the cast defined.
    if (!(std::abs(rounded) < 9.0e18)) return 0;
    return static_cast<int64_t>(rounded);
}

void PointInfo::innitPoint(int highScore) {
    const LadderBand& band = BandOf(highScore);
    const int64_t above = static_cast<int64_t>(highScore) - band.base;
    // Integer division drops the part of a step: highScore 60000 is 10000 above base 50000, 10000
    // / 3750 gives 2, and addingPoint becomes 57500.
    addingPoint = static_cast<int>(band.base + above / band.step * band.step);
    engine::Log::Info("🏁 HighScore: " + std::to_string(highScore) + ", Add: " + std::to_string(addingPoint) +
                      " Points");
}

int PointInfo::GetNextCheckpoint(float currentScore) {
    const double score = currentScore;
    const LadderBand& band = BandOf(score);
    // Floor plus one gives the point strictly above: 61000 lies 2.93 steps over 50000, so next is
    // 50000 + 3 * 3750 = 61250, and with addingPoint 57500 the result is 3750. A score exactly on
    // 57500 also gives 61250. Floor rather than truncation keeps negative scores right: -100 gives
    // 0.
    const double next = band.base + (std::floor((score - band.base) / band.step) + 1.0) * band.step;
    const int result = SaturatedInt(next - addingPoint);
    engine::Log::Info(std::to_string(result));
    return result;
}

void PointInfo::Awake() {
    // A copy that loses the claim must stop here, or it would zero the running count and register
    // over the owner's operations.
    if (!instance_.Claim(*this)) return;
    coinCount = 0;
    RegisterOperations();
}

void PointInfo::Start() {
    if (RefHolder* context = RefHolder::Instance()) player = context->thePlayer;
    playerInfo = player ? player->GetComponent<PlayerInfo>() : nullptr;
}

void PointInfo::Update() {
    const int life = playerInfo ? playerInfo->life : 0;
    // Without a player the score keeps its last value.
    if (player) totalScore = player->transform().position().z + static_cast<float>(addingPoint);
    const int64_t distance = RoundedDistance(totalScore);
    // Composed in one reused buffer, so a steady frame does not allocate.
    auto show = [this](engine::Label& label, const char* prefix, int64_t value, const char* suffix) {
        text_.assign(prefix).append(engine::IntText(value).view()).append(suffix);
        label.AssignText(text_);
    };
    // shown_ is false until the first pass ends, so a text is written at once even if its value
    // equals the initial 0.
    if (coinDisplay && (!shown_ || coinCount != shownCoins_)) show(*coinDisplay, "Coin : ", coinCount, "");
    if (heartDisplay && (!shown_ || life != shownLife_)) show(*heartDisplay, "", life, "");
    if (pointDisplay && (!shown_ || distance != shownDistance_)) show(*pointDisplay, "Distance: ", distance, " M.");
    shown_ = true;
    shownCoins_ = coinCount;
    shownLife_ = life;
    shownDistance_ = distance;
}

void PointInfo::OnDestroy() {
    // Unset in a copy that lost the claim, which must not remove the owner's operations.
    if (!registered_) return;
    registered_ = false;
    engine::Operations::Unregister(kInnitPoint);
    engine::Operations::Unregister(kNextCheckpoint);
    engine::Operations::UnregisterSection("pointInfo");
    instance_.Release(*this);
}

void PointInfo::RegisterOperations() {
    using engine::Operations;
    registered_ = true;
    // The handlers keep this reference and test it at each call, answering with an error or an
    // empty section once it is empty.
    engine::Ref<PointInfo> self(this);
    // One numeric argument, read by `read`, handed to `act`.
    auto numberOp = [self](const char* name, auto read, auto act) {
        return [self, name, read, act](const Operations::Json& args, std::string* err) {
            if (!engine::ArgCount(args, 1, err)) return false;
            auto value = read(args, 0, err);
            if (!value) return false;
            if (!self) {
                if (err) *err = std::string(name) + ": no point info";
                return false;
            }
            act(*self, *value);
            return true;
        };
    };
    Operations::Register(kInnitPoint, numberOp(kInnitPoint, engine::ArgInt, [](PointInfo& p, int v) {
                             p.innitPoint(v);
                         }));
    Operations::Register(kNextCheckpoint, numberOp(kNextCheckpoint, engine::ArgFloat, [](PointInfo& p, float v) {
                             // The returned position is dropped, so a script sees it only in the
                             // log.
                             p.GetNextCheckpoint(v);
                         }));
    Operations::RegisterSection("pointInfo", [self]() -> Operations::Json {
        if (!self) return Operations::Json::object();
        return {{"coinCount", PointInfo::coinCount},
                {"addingPoint", self->addingPoint},
                {"totalScore", self->totalScore}};
    });
}

}  // namespace game
