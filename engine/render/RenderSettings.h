#pragma once
// Scene-wide look: fog, ambient light, skybox and sun. Kept per World (a new
// World starts from the defaults); the static faces act on World::current().
#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"

namespace engine {

class Light;
class PostProcessVolume;

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettingsState {
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
    float fogDensity = 0.01f;
    float fogStartDistance = 0.f;  // linear mode, world units from the camera
    float fogEndDistance = 300.f;
    Color ambientLight{0.212f, 0.227f, 0.259f, 1.f};
    float ambientIntensity = 1.f;
    MaterialPtr skybox;
    Ref<Light> sun;
    // The scene's post-processing volume (the last one enabled). Its
    // profile's ambient-occlusion effect is the only switch of the effect: the
    // settings toggle writes the profile and the renderer reads it here.
    Ref<PostProcessVolume> postProcess;
};

class RenderSettings {
public:
    static RenderSettingsState& state();

    static bool fog() { return state().fog; }
    static void SetFog(bool on) { state().fog = on; }
    static FogMode fogMode() { return state().fogMode; }
    static void SetFogMode(FogMode m) { state().fogMode = m; }
    static Color fogColor() { return state().fogColor; }
    static void SetFogColor(const Color& c) { state().fogColor = c; }
    static float fogDensity() { return state().fogDensity; }
    static void SetFogDensity(float d) { state().fogDensity = d; }
    static float fogStartDistance() { return state().fogStartDistance; }
    static void SetFogStartDistance(float d) { state().fogStartDistance = d; }
    static float fogEndDistance() { return state().fogEndDistance; }
    static void SetFogEndDistance(float d) { state().fogEndDistance = d; }
    static Color ambientLight() { return state().ambientLight; }
    static void SetAmbientLight(const Color& c) { state().ambientLight = c; }
    static MaterialPtr skybox() { return state().skybox; }
    static void SetSkybox(MaterialPtr m) { state().skybox = std::move(m); }
    // On while an enabled volume on an active object has the effect enabled
    // (the desktop draws a cheaper contact-darkening stand-in,
    // engine/platform/sdl/README.md).
    static bool ambientOcclusion() { return ambientOcclusion(state()); }
    static bool ambientOcclusion(const RenderSettingsState& s);
    static Light* sun();
    static void SetSun(Light* l);
};

}  // namespace engine
