#pragma once
// A light source; registered with the RenderSystem while enabled on an active
// object. A directional light shines along its transform's forward axis.
#include "engine/core/Component.h"
#include "engine/render/Color.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.f;
    float range = 10.f;      // point and spot, world units
    float spotAngle = 30.f;  // degrees
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.f;  // 0..1

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
