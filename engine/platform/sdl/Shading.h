#pragma once
// The colour pipeline of the desktop renderer, once in C++ (for tests and
// tools that predict a pixel) and once as GLSL (kGlsl, pasted into the lit
// fragment shader); the two compute the same thing (the GLSL's sRGB curve is
// a fit of the exact power within 0.001).
//
// Scene colours (materials, lights, ambient, fog, sky) are authored as seen on
// screen, i.e. sRGB-encoded. A lit surface is shaded in linear light:
//   linear  = ToLinear(albedo) * (ToLinear(ambient) + ToLinear(sun) * diffuse) + ToLinear(emission)
//   display = ToSrgb(ToneMap(linear * kExposure))
// then fog blends the display colour towards the fog colour as authored, so
// a fully fogged surface has exactly the fog colour, which is also the sky's
// horizon colour: the far track fades into the sky instead of ending at a line.
// The tone curve is a rational filmic fit: it rolls highlights off instead of
// clipping, so white snow, grey snow road and pale verges stay apart at noon.
#include "engine/core/Transform.h"
#include "engine/render/Color.h"

namespace engine {

class Light;
class RenderSystem;

struct Shading {
    // Scales linear light before the tone curve: about 1.4 (noon ambient plus
    // sun on an upward face) maps a white surface to 0.9 on screen.
    static constexpr float kExposure = 0.8f;

    static float ToLinear(float srgb);
    static float ToSrgb(float linear);
    static Color ToLinear(const Color& srgb);
    static float ToneMap(float x);
    // Linear light to the screen: exposure, tone curve, sRGB encoding.
    static Color ToDisplay(const Color& linear);

    // The scene's light in linear terms: the sun (RenderSettings' sun, else the
    // first enabled directional light; none: no sunlight) and the ambient.
    struct Lighting {
        Vec3 sunDir{0.f, -1.f, 0.f};  // unit, the way the light travels
        Color sun = Color::black();   // linear, intensity included
        Color ambient = Color::black();  // linear, intensity included
        Light* sunLight = nullptr;
        // A second directional light (the moon): the first enabled one that is not the sun.
        Vec3 moonDir{0.f, -1.f, 0.f};
        Color moon = Color::black();
        Light* moonLight = nullptr;
    };
    static Lighting SceneLighting(RenderSystem& rs);

    // The screen colour of a surface (before fog) with unit normal `normal`.
    // `shadow` in [0, 1] is the share of sunlight blocked at the point; the
    // moon's light is taken unblocked.
    static Color Surface(const Color& albedo, const Color& emission, const Vec3& normal, const Lighting& light,
                         float shadow = 0.f);
    // Fog blend: f = 1 no fog, f = 0 all fog.
    static Color Fog(const Color& display, const Color& fogColor, float f);

    static const char* const kGlsl;
};

}  // namespace engine
