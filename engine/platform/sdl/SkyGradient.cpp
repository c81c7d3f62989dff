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
    if (const Material* m = settings.skybox.get()) {
        if (m->HasProperty("_SkyTint")) g.top = m->GetColor("_SkyTint");
        else if (m->HasProperty("_TopColor")) g.top = m->GetColor("_TopColor");
        if (m->HasProperty("_GroundColor")) g.bottom = m->GetColor("_GroundColor");
        else if (m->HasProperty("_BottomColor")) g.bottom = m->GetColor("_BottomColor");
    }
    return g;
}

Color SkyGradient::At(float y) const {
    float t = std::clamp((y - kBlendLow) / (kBlendHigh - kBlendLow), 0.f, 1.f);
    t = t * t * (3.f - 2.f * t);
    return Color::LerpUnclamped(bottom, top, t);
}

}  // namespace engine
