#pragma once
// The run record's coin accumulator (named like an audio component on
// purpose): each road coin collected adds a small step chosen by the distance
// band of musicSpeaker's track position, and at each entry into GameOver or
// Winning the record's distanceSum becomes that position plus the sum (no
// checkpoint offset). The steps are shared with the server's check
// (RunRecordSteps). Starts from 0 only when the scene is rebuilt; the last one
// created is the instance.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class music : public engine::Component {
public:
    static music* Instanace() { return instance_.get(); }

    float summary = 0.f;
    engine::Ref<engine::GameObject> musicSpeaker;  // scene data: the runner

    // One road coin collected.
    void musicPlay();
    // Writes FinishTrigger's distanceSum; nothing without a run record.
    void musicPlayVictory();

    void Awake() override;
    void OnDestroy() override;

private:
    float SpeakerZ() const;
    static engine::Ref<music> instance_;
};

}  // namespace game
