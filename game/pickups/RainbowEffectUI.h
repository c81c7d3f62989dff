#pragma once
// The skill-upgrade panel's special mode: while switched on, both images
// cycle through the colour wheel at full saturation and value, colorSpeed
// turns a second. The skill panel switches it on and off and calls
// resetColor when it leaves the mode.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"

namespace engine {
class Image;
}

namespace game {

class RainbowEffectUI : public engine::Component {
public:
    engine::Ref<engine::Image> panelImage;
    engine::Ref<engine::Image> explainImage;
    float colorSpeed = 1.f;  // turns of the wheel per second
    float hue = 0.f;         // 0..1

    // Hue in [0, 1], full saturation and value, alpha 1.
    static engine::Color HueColor(float hue);
    void resetColor();

    void Update() override;
};

}  // namespace game
