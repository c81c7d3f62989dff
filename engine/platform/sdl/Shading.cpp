/*
 * Works out on the CPU what colour a lit surface has on screen, and holds the same formulas as
 * shader text. SceneLighting reduces the render system's lights to one Lighting value; Surface
 * shades with it in linear light and ends in ToDisplay; Fog then blends colours that are already
 * display-encoded, so it has to come last. Nothing is kept between calls.
 */
#include "engine/platform/sdl/Shading.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"

namespace engine {

float Shading::ToLinear(float c) {
    c = std::clamp(c, 0.f, 1.f);
    // The straight piece near black avoids the power's steep start. A mid grey of 0.5 takes the
    // power: (0.555 / 1.055)^2.4, about 0.214 in linear light.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float Shading::ToSrgb(float c) {
    c = std::clamp(c, 0.f, 1.f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.f / 2.4f) - 0.055f;
}

Color Shading::ToLinear(const Color& c) { return Color(ToLinear(c.r), ToLinear(c.g), ToLinear(c.b), c.a); }

float Shading::ToneMap(float x) {
    x = std::max(x, 0.f);
    // With x at least 0 the denominator stays at 0.14 or more. An x of 1 gives 2.54 / 3.16, about
    // 0.80; a very large x tends to 2.51 / 2.43, just above 1, hence the upper clamp.
    return std::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.f, 1.f);
}

Color Shading::ToDisplay(const Color& c) {
    return Color(ToSrgb(ToneMap(c.r * kExposure)), ToSrgb(ToneMap(c.g * kExposure)), ToSrgb(ToneMap(c.b * kExposure)),
                 c.a);
}

Shading::Lighting Shading::SceneLighting(RenderSystem& rs) {
    Lighting l;
    const RenderSettingsState& s = rs.settings();
    l.ambient = ToLinear(s.ambientLight) * s.ambientIntensity;
    Light* sun = s.sun.get();
    // A sun named in the settings but disabled counts as none, so the first enabled directional
    // light stands in for it.
    if (!sun || !sun->isActiveAndEnabled()) {
        sun = nullptr;
        for (Light* candidate : rs.lights())
            if (candidate->type == LightType::Directional && candidate->isActiveAndEnabled()) {
                sun = candidate;
                break;
            }
    }
    // Without a sun the default direction stays, and the black colour makes its term zero.
    if (sun) {
        l.sunLight = sun;
        l.sunDir = glm::normalize(sun->transform().forward());
        l.sun = ToLinear(sun->color) * std::max(sun->intensity, 0.f);
    }
    for (Light* candidate : rs.lights())
        if (candidate != sun && candidate->type == LightType::Directional && candidate->isActiveAndEnabled()) {
            l.moonLight = candidate;
            l.moonDir = glm::normalize(candidate->transform().forward());
            l.moon = ToLinear(candidate->color) * std::max(candidate->intensity, 0.f);
            break;
        }
    l.ambient.a = l.sun.a = l.moon.a = 1.f;
    return l;
}

Color Shading::Surface(const Color& albedo, const Color& emission, const Vec3& normal, const Lighting& light,
                       float shadow) {
    // The light's direction is negated to point from the surface to the light; faces turned away
    // get 0. A face square to the sun with shadow 0.25 keeps 0.75 of it.
    const float diffuse = std::max(glm::dot(normal, -light.sunDir), 0.f) * (1.f - shadow);
    const float moon = std::max(glm::dot(normal, -light.moonDir), 0.f);
    const Color a = ToLinear(albedo), e = ToLinear(emission);
    const Color in = light.ambient + light.sun * diffuse + light.moon * moon;
    Color lit(a.r * in.r + e.r, a.g * in.g + e.g, a.b * in.b + e.b, albedo.a);
    return ToDisplay(lit);
}

Color Shading::Fog(const Color& display, const Color& fogColor, float f) {
    // The blend below does not clamp, so f outside [0, 1] would overshoot both colours.
    f = std::clamp(f, 0.f, 1.f);
    Color c = Color::LerpUnclamped(fogColor, display, f);
    c.a = display.a;
    return c;
}

// Repeats the formulas above, so a changed constant has to be changed in both places. The exposure
// comes in as a uniform, which must hold kExposure for the results to agree.
const char* const Shading::kGlsl = R"(
uniform float uExposure;
vec3 ToLinear(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
// The curve part of the sRGB encoding from square roots (a fit within 0.001
// of the exact power above 0.0031308, where it takes over): three roots cost a
// software rasteriser far less per fragment than a power's log and exp.
vec3 ToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 r1 = sqrt(c), r2 = sqrt(r1), r3 = sqrt(r2);
    vec3 curve = 0.662002687 * r1 + 0.684122060 * r2 - 0.323583601 * r3 - 0.0225411470 * c;
    return mix(c * 12.92, curve, step(vec3(0.0031308), c));
}
vec3 ToneMap(vec3 x) {
    x = max(x, 0.0);
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 ToDisplay(vec3 linear) { return ToSrgb(ToneMap(linear * uExposure)); }
)";

}  // namespace engine
