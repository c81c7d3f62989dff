/*
 * NaN is tested first because its comparisons are false and std::clamp would let it through.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::SetFillAmount(float v) { fillAmount_ = std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); }

}  // namespace engine
