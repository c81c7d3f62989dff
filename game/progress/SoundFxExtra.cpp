/*
 * Adds up hit steps in CurrentPitch and, on IncreasePitch, writes that sum plus the runner's z to
 * the run record. The write replaces distanceNet and leaves the sum alone, so calling it again
 * counts no hit twice.
 */
#include "game/progress/SoundFxExtra.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/progress/FinishTrigger.h"
#include "game/run/RefHolder.h"
#include "game/tables/RunRecordSteps.h"

namespace game {

engine::Ref<SoundFxExtra> SoundFxExtra::instance_;

void SoundFxExtra::Awake() { instance_ = this; }

void SoundFxExtra::OnDestroy() {
    if (instance_.get() == this) instance_.Reset();
}

void SoundFxExtra::ReducePitch() {
    CurrentPitch += RunRecordSteps::kHitStep;
    engine::Log::Info("Pitch: " + std::to_string(CurrentPitch));
}

void SoundFxExtra::IncreasePitch() {
    FinishTrigger* record = FinishTrigger::Instance();
    if (!record) return;
    RefHolder* context = RefHolder::Instance();
    // Without a player the position counts as 0.
    const float z = context && context->thePlayer ? context->thePlayer->transform().position().z : 0.f;
    record->distanceNet = CurrentPitch + z;
}

}  // namespace game
