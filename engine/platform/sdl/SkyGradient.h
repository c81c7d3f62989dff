#pragma once
// The sky behind the world, drawn from the render settings that the day-night
// lighting writes each frame:
//   horizon (bottom)  the fog colour while fog is on, so the fogged far track
//                     meets a sky of its own colour; without fog the skybox
//                     material's "_GroundColor" (else "_BottomColor", else
//                     kDefaultBottom);
//   zenith (top)      the skybox material's "_SkyTint" (else "_TopColor", else
//                     kDefaultTop) lit by the ambient colour: each channel times
//                     ambient / kAmbientReference, at most 1. The ambient light is
//                     the sky's own light, so night darkens the sky and a boss's
//                     red ambient turns it red; at kAmbientReference the tint
//                     shows as given.
//   a camera clearing to a solid colour: that colour for both.
// The colour of a view direction blends bottom to top with a smoothstep of
// its height (dir.y, the unit direction's y) from kBlendLow to kBlendHigh;
// the sky shader computes exactly this. Colours are screen colours (sRGB).
#include "engine/render/Color.h"
#include "engine/render/RenderSettings.h"

namespace engine {

class Camera;

struct SkyGradient {
    static constexpr Color kDefaultTop{0.36f, 0.58f, 0.86f, 1.f};
    static constexpr Color kDefaultBottom{0.42f, 0.40f, 0.38f, 1.f};
    static constexpr float kAmbientReference = 0.75f;
    static constexpr float kBlendLow = -0.02f;
    static constexpr float kBlendHigh = 0.45f;

    Color top = kDefaultTop;
    Color bottom = kDefaultBottom;

    static SkyGradient From(const RenderSettingsState& settings, const Camera* camera);
    Color At(float directionY) const;
};

}  // namespace engine
