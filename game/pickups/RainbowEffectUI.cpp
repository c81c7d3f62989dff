/*
 * Advances a hue each frame and paints both images with the matching colour.
 */
#include "game/pickups/RainbowEffectUI.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/Image.h"

namespace game {

// Hue 0.25 gives h = 1.5, so sector 1 with f = 0.5 and the colour (0.5, 1, 0). Hue 1 wraps through
// % 6 to sector 0, the same red as hue 0.
engine::Color RainbowEffectUI::HueColor(float hue) {
    const float h = hue * 6.f;
    const int sector = static_cast<int>(std::floor(h)) % 6;
    const float f = h - std::floor(h);
    switch (sector) {
        case 0: return {1.f, f, 0.f, 1.f};
        case 1: return {1.f - f, 1.f, 0.f, 1.f};
        case 2: return {0.f, 1.f, f, 1.f};
        case 3: return {0.f, 1.f - f, 1.f, 1.f};
        case 4: return {f, 0.f, 1.f, 1.f};
        default: return {1.f, 0.f, 1.f - f, 1.f};
    }
}

void RainbowEffectUI::Update() {
    hue += engine::Time::deltaTime() * colorSpeed;
    // Subtracting keeps the overshoot, so the cycle does not jump.
    if (hue > 1.f) hue -= 1.f;
    const engine::Color c = HueColor(hue);
    if (panelImage) panelImage->color = engine::Vec4(c.r, c.g, c.b, c.a);
    if (explainImage) explainImage->color = engine::Vec4(c.r, c.g, c.b, c.a);
}

// Leaves hue alone, so a later cycle continues from where it stopped.
void RainbowEffectUI::resetColor() {
    if (panelImage) panelImage->color = engine::Vec4(1.f);
    if (explainImage) explainImage->color = engine::Vec4(1.f);
}

}  // namespace game
