#pragma once
// The sound settings' two sliders: music and effects volume. The saved values
// (first start: 0.2 and 0.5) are applied to the sound hub and written back at
// creation; every slider movement applies and saves the new value.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Slider;
}

namespace game {

class AudioSettingsUI : public engine::Component {
public:
    engine::Ref<engine::Slider> musicSlider;
    engine::Ref<engine::Slider> sfxSlider;

    void SetMusicVolume(float value);
    void SetSFXVolume(float value);

    void Awake() override;
    void Start() override;
};

}  // namespace game
