#pragma once
// The day's colours: each gradient is read at the fraction of the day, 0 at
// midnight, 0.5 at noon. An asset shared by the scenes that use it.
#include <memory>

#include "engine/render/Gradient.h"

namespace game::Kelmori {

struct LightingPreset {
    engine::Gradient AmbientColor;
    engine::Gradient DirectionalColor;  // the sun
    engine::Gradient FogColor;
};
using LightingPresetPtr = std::shared_ptr<const LightingPreset>;

}  // namespace game::Kelmori
