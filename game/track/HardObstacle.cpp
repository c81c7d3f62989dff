/*
 * Draws an offset and a template for each copy and places it upright in the world around the
 * centre, parented to this object.
 */
#include "game/track/HardObstacle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace game {

void HardObstacle::Start() {
    if (numberToSpawn <= 0) return;
    if (!centerPoint || obstacles.empty()) {
        engine::Log::Warning(gameObject().name() + ": HardObstacle without a centre or templates places nothing");
        return;
    }
    for (int i = 0; i < numberToSpawn; ++i) {
        const float dx = engine::Random::Range(-rangeX, rangeX);
        const float dz = engine::Random::Range(-rangeZ, rangeZ);
        const engine::Vec3 c = centerPoint->position();
        // Each draw is independent, so one template can come up several times.
        const engine::PrefabPtr& source =
            obstacles[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(obstacles.size())))];
        // An empty entry uses up its turn, so fewer than numberToSpawn copies may appear.
        if (!source) continue;
        engine::Instantiate(source, engine::Vec3(c.x + dx, c.y + yOffset, c.z + dz), engine::QuatIdentity(),
                            &transform(), true);
    }
}

}  // namespace game
