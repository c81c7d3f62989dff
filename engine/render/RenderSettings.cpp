/*
 * Finds the render settings of the current World and keeps its post-processing volume up to date
 * as volumes are enabled and disabled.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSystem.h"

namespace engine {

RenderSettingsState& RenderSettings::state() {
    if (World* w = World::currentOrNull()) return w->GetSystem<RenderSystem>().settings();
    // Without a World, callers share this one fallback state, and what they write to it stays for
    // later calls.
    static RenderSettingsState noWorld;
    return noWorld;
}

Light* RenderSettings::sun() { return state().sun.get(); }

void RenderSettings::SetSun(Light* l) { state().sun = l; }

bool RenderSettings::ambientOcclusion(const RenderSettingsState& s) {
    const PostProcessVolume* v = s.postProcess.get();
    const AmbientOcclusionSettings* ao = v ? v->ambientOcclusion() : nullptr;
    return ao && ao->enabled;
}

void PostProcessVolume::OnEnable() { RenderSettings::state().postProcess = this; }

void PostProcessVolume::OnDisable() {
    // Clears only its own entry: if B was enabled after A, disabling A must leave B in place.
    if (RenderSettings::state().postProcess.get() == this) RenderSettings::state().postProcess = nullptr;
}

}  // namespace engine
