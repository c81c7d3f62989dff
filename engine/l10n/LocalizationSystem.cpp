/*
 * Passes the world's frame count to Localization::Tick at each PreFrame.
 */
#include "engine/l10n/LocalizationSystem.h"

#include "engine/core/World.h"
#include "engine/l10n/Localization.h"

namespace engine {

void LocalizationSystem::PreFrame() { Localization::Tick(world_.time().frameCount); }

}  // namespace engine
