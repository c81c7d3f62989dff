#pragma once
// The post-processing settings of a scene: a volume holding a profile, whose
// effects are optional (a profile without an effect has none to switch).
// Ambient occlusion is the only effect the game switches. An enabled volume
// becomes the scene's (RenderSettings::state().postProcess) and the renderer
// reads its profile through RenderSettings::ambientOcclusion(); the profile
// is the one place the switch is kept.
#include <memory>

#include "engine/core/Component.h"

namespace engine {

struct AmbientOcclusionSettings {
    bool enabled = false;
};

struct PostProcessProfile {
    std::shared_ptr<AmbientOcclusionSettings> ambientOcclusion;  // null: not in this profile
};

class PostProcessVolume : public Component {
public:
    std::shared_ptr<PostProcessProfile> profile;

    AmbientOcclusionSettings* ambientOcclusion() const { return profile ? profile->ambientOcclusion.get() : nullptr; }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
