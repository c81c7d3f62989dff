#pragma once
// The video settings' ambient-occlusion switch ("soft shadows" to players).
// First start writes 0. The saved value switches the effect of the scene's
// post-processing volume; turning it on warns that it may cost performance.
// Without a volume or an ambient-occlusion setting in its profile the switch
// is left unwired and does nothing.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class PostProcessVolume;
class Toggle;
struct AmbientOcclusionSettings;
}  // namespace engine

namespace game {

class AmbientOcclusionToggle : public engine::Component {
public:
    static constexpr const char* PREF_KEY = "AO_ENABLED";
    static constexpr const char* kWarning = "Turning on soft shadows may reduce performance.";

    engine::Ref<engine::PostProcessVolume> postProcessVolume;
    engine::Ref<engine::Toggle> aoToggle;

    void OnToggleValueChanged(bool isOn);

    void Start() override;

private:
    engine::AmbientOcclusionSettings* ao_ = nullptr;  // owned by the volume's profile, which outlives the scene
    engine::Ref<engine::PostProcessVolume> aoOwner_;
};

}  // namespace game
