/*
 * Picks the sky's two end colours from the camera and render settings, then blends them by view
 * height. From does all the choosing and lighting, so At needs nothing but the finished pair.
 */
#include "engine/platform/sdl/SkyGradient.h"

#include <algorithm>

#include "engine/render/Camera.h"

namespace engine {

SkyGradient SkyGradient::From(const RenderSettingsState& settings, const Camera* camera) {
    SkyGradient g;
    if (camera && camera->clearFlags == CameraClearFlags::SolidColor) {
        g.top = g.bottom = camera->backgroundColor;
        g.top.a = g.bottom.a = 1.f;
        return g;
    }
    Color tint = kDefaultTop;
    if (const Material* m = settings.skybox.get()) {
        if (m->HasProperty("_SkyTint")) tint = m->GetColor("_SkyTint");
        else if (m->HasProperty("_TopColor")) tint = m->GetColor("_TopColor");
        if (m->HasProperty("_GroundColor")) g.bottom = m->GetColor("_GroundColor");
        else if (m->HasProperty("_BottomColor")) g.bottom = m->GetColor("_BottomColor");
    }
    const Color ambient = settings.ambientLight * settings.ambientIntensity;
    // A tint of 0.36 under ambient 0.375 gives 0.36 * 0.375 / 0.75 = 0.18.
    auto lit = [](float t, float a) { return std::clamp(t * a / kAmbientReference, 0.f, 1.f); };
    g.top = Color(lit(tint.r, ambient.r), lit(tint.g, ambient.g), lit(tint.b, ambient.b), 1.f);
    // Comes after the skybox lookup so that fog overrides the material's ground colour.
    if (settings.fog) g.bottom = settings.fogColor;
    g.bottom.a = 1.f;
    return g;
}

Color SkyGradient::At(float y) const {
    // At y = 0.215 t is 0.5, an even mix; at y = 0 it is about 0.04, which the smoothstep flattens
    // to 0.005.
    float t = std::clamp((y - kBlendLow) / (kBlendHigh - kBlendLow), 0.f, 1.f);
    t = t * t * (3.f - 2.f * t);
    return Color::LerpUnclamped(bottom, top, t);
}

}  // namespace engine
