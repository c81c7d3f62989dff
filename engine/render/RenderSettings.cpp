#include "engine/render/RenderSettings.h"

#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"

namespace engine {

RenderSettingsState& RenderSettings::state() {
    if (World* w = World::currentOrNull()) return w->GetSystem<RenderSystem>().settings();
    static RenderSettingsState noWorld;
    return noWorld;
}

Light* RenderSettings::sun() { return state().sun.get(); }

void RenderSettings::SetSun(Light* l) { state().sun = l; }

}  // namespace engine
