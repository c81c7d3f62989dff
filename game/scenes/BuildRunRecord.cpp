// Scene data of the run record: the record with its finish line far down the
// track, and the two integrity accumulators, whose runner reference is the
// player root.
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/progress/FinishTrigger.h"
#include "game/progress/SoundFxExtra.h"
#include "game/progress/music.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"

namespace game {

namespace {
// Across the road near the far end of the safety volume under the track: a
// run that gets this far wins.
const engine::Vec3 kFinishLine{0.f, 2.f, 390000.f};
const engine::Vec3 kFinishSize{200.f, 40.f, 2.f};
}  // namespace

void buildRunRecord(GameSceneBuilder& b) {
    b.Require(b.managers != nullptr, "Managers (run record)");
    b.Require(b.playerRoot != nullptr, "player root (run record accumulators)");
    if (!b.managers || !b.playerRoot) return;

    engine::GameObject* finish = b.Create("FinishLine");
    finish->transform().SetPosition(kFinishLine);
    auto* volume = finish->AddComponent<engine::BoxCollider>();
    volume->SetIsTrigger(true);
    volume->SetSize(kFinishSize);
    finish->AddComponent<FinishTrigger>();

    engine::GameObject* accumulators = b.Create("RunAudioExtras", b.managers);
    accumulators->AddComponent<music>()->musicSpeaker = b.playerRoot;
    accumulators->AddComponent<SoundFxExtra>();
}

}  // namespace game
