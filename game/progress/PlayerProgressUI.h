#pragma once
// The HUD's progress bar from the last checkpoint gate to the next: each frame
// it shows how far the runner has come from startZ towards the gate, 0 to 1.
// The gate restarts it at every placement (updateTotalDistance). A zero length
// (the runner standing on the gate) shows 0.
// The last one created is the instance; it takes the slot without a check.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Slider;
class Transform;
}  // namespace engine

namespace game {

class PlayerProgressUI : public engine::Component {
public:
    static PlayerProgressUI* Instance() { return instance_.get(); }

    // Scene data.
    engine::Ref<engine::Transform> player;
    engine::Ref<engine::Transform> finishLine;  // the checkpoint gate
    engine::Ref<engine::Slider> progressSlider;
    float startZ = 0.f;         // track position where the bar is empty
    float totalDistance = 0.f;  // track units from startZ to the gate

    void updateTotalDistance();
    // (runner z - startZ) / totalDistance clamped to 0..1; 0 for a zero length.
    float Progress() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static engine::Ref<PlayerProgressUI> instance_;
};

}  // namespace game
