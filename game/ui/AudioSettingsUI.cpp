/*
 * Awake loads both volumes and sends them through the same setters that the sliders use later, so
 * applying and saving have one path. Start then connects the sliders to those setters.
 */
#include "game/ui/AudioSettingsUI.h"

#include "engine/core/Prefs.h"
#include "engine/ui/Slider.h"
#include "game/effects/AudioManager.h"

namespace game {

void AudioSettingsUI::Awake() {
    const float music = engine::Prefs::GetFloat(AudioManager::kMusicVolumeKey, AudioManager::kDefaultMusicVolume);
    const float sfx = engine::Prefs::GetFloat(AudioManager::kSfxVolumeKey, AudioManager::kDefaultSfxVolume);
    SetMusicVolume(music);
    SetSFXVolume(sfx);
    // The handlers are wired at Start, so these do not notify back.
    if (musicSlider) musicSlider->SetValueWithoutNotify(music);
    if (sfxSlider) sfxSlider->SetValueWithoutNotify(sfx);
}

void AudioSettingsUI::Start() {
    // The handlers hold a Ref instead of a bare pointer, so a slider that outlives this component
    // calls nothing.
    engine::Ref<AudioSettingsUI> self(this);
    if (musicSlider)
        musicSlider->onValueChanged.AddListener([self](float v) {
            if (self) self->SetMusicVolume(v);
        });
    if (sfxSlider)
        sfxSlider->onValueChanged.AddListener([self](float v) {
            if (self) self->SetSFXVolume(v);
        });
}

void AudioSettingsUI::SetMusicVolume(float value) {
    // Without an AudioManager the value is still saved, and the next Awake reads it back from the
    // preferences.
    if (auto* audio = AudioManager::Instance()) audio->SetMusicVolume(value);
    engine::Prefs::SetFloat(AudioManager::kMusicVolumeKey, value);
    engine::Prefs::Save();
}

void AudioSettingsUI::SetSFXVolume(float value) {
    if (auto* audio = AudioManager::Instance()) audio->SetSFXVolume(value);
    engine::Prefs::SetFloat(AudioManager::kSfxVolumeKey, value);
    engine::Prefs::Save();
}

}  // namespace game
