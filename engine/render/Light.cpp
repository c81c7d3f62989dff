/*
 * Adds the light to the current World's RenderSystem on enable and removes it on disable, if that
 * system is found.
 */
#include "engine/render/Light.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Light::OnEnable() { World::current().GetSystem<RenderSystem>().AddLight(*this); }

void Light::OnDisable() {
    if (auto* s = World::current().FindSystem<RenderSystem>()) s->RemoveLight(*this);
}

}  // namespace engine
