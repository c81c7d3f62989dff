/*
 * Adds one step to summary per coin and, on musicPlayVictory, replaces the record's distanceSum
 * with the speaker's z plus that sum.
 */
#include "game/progress/music.h"

#include "engine/core/GameObject.h"
#include "game/progress/FinishTrigger.h"
#include "game/tables/RunRecordSteps.h"

namespace game {

engine::Ref<music> music::instance_;

void music::Awake() { instance_ = this; }

void music::OnDestroy() {
    if (instance_.get() == this) instance_.Reset();
}

float music::SpeakerZ() const { return musicSpeaker ? musicSpeaker->transform().position().z : 0.f; }

// The step depends on the position at pickup, so coin order and place both matter.
void music::musicPlay() { summary += RunRecordSteps::CoinStepAt(SpeakerZ()); }

void music::musicPlayVictory() {
    FinishTrigger* record = FinishTrigger::Instance();
    if (!record) return;
    record->distanceSum = SpeakerZ() + summary;
}

}  // namespace game
