/*
 * Feeds the slider the runner's share of the way from startZ to finishLine, worked out afresh from
 * positions each frame. Start measures the length from the scene's startZ; updateTotalDistance
 * later moves startZ to the runner.
 */
#include "game/progress/PlayerProgressUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/ui/Slider.h"

namespace game {

engine::Ref<PlayerProgressUI> PlayerProgressUI::instance_;

void PlayerProgressUI::Awake() { instance_ = this; }

void PlayerProgressUI::OnDestroy() {
    if (instance_.get() == this) instance_.Reset();
}

void PlayerProgressUI::Start() {
    if (finishLine) totalDistance = finishLine->position().z - startZ;
    if (progressSlider) {
        progressSlider->SetMinValue(0.f);
        progressSlider->SetMaxValue(1.f);
    }
}

void PlayerProgressUI::updateTotalDistance() {
    // startZ must move first, because the new length is measured from it.
    if (player) startZ = player->position().z;
    if (finishLine) totalDistance = finishLine->position().z - startZ;
}

float PlayerProgressUI::Progress() const {
    if (!player || totalDistance == 0.f) return 0.f;
    const float t = (player->position().z - startZ) / totalDistance;
    // std::clamp would let a NaN through to the slider.
    if (std::isnan(t)) return 0.f;
    return std::clamp(t, 0.f, 1.f);
}

void PlayerProgressUI::Update() {
    if (progressSlider) progressSlider->SetValue(Progress());
}

}  // namespace game
