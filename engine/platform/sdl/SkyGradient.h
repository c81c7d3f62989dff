#pragma once
// The two-colour sky behind the world. Colours, in this order of preference:
//   skybox material: top "_SkyTint" (else "_TopColor"), bottom "_GroundColor"
//   (else "_BottomColor"), each missing one taken from the defaults;
//   camera clearing to a solid colour: that colour for both;
//   otherwise the defaults (kDefaultTop, kDefaultBottom).
// The colour of a view direction blends bottom to top with a smoothstep of
// its height (dir.y, the unit direction's y) from kBlendLow to kBlendHigh;
// the sky shader computes exactly this.
#include "engine/render/Color.h"
#include "engine/render/RenderSettings.h"

namespace engine {

class Camera;

struct SkyGradient {
    static constexpr Color kDefaultTop{0.36f, 0.58f, 0.86f, 1.f};
    static constexpr Color kDefaultBottom{0.42f, 0.40f, 0.38f, 1.f};
    static constexpr float kBlendLow = -0.1f;
    static constexpr float kBlendHigh = 0.3f;

    Color top = kDefaultTop;
    Color bottom = kDefaultBottom;

    static SkyGradient From(const RenderSettingsState& settings, const Camera* camera);
    Color At(float directionY) const;
};

}  // namespace engine
