/*
 * Does all its work once in Start: it shows the fade object, sets the fog, then places a piece at
 * the origin with obstacles and perhaps a heart around it. Positions are world coordinates near z
 * 0, whatever piece was picked.
 */
#include "game/track/SegmentGenerator.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/RenderSettings.h"

namespace game {

void SegmentGenerator::Start() {
    if (fadein) fadein->SetActive(true);
    engine::RenderSettings::SetFog(true);
    engine::RenderSettings::SetFogMode(engine::FogMode::Linear);
    engine::RenderSettings::SetFogColor(engine::Color(0.72f, 0.72f, 0.72f, 1.f));
    engine::RenderSettings::SetFogStartDistance(40.f);
    // Linear fog thickens evenly between the two distances, so it is half strength at 47.5.
    engine::RenderSettings::SetFogEndDistance(55.f);

    // Without piece templates the obstacles and the heart are skipped too; an unset entry in the
    // list skips only the piece.
    if (segmentPrefabs.empty()) return;
    const auto& pick = segmentPrefabs[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(segmentPrefabs.size())))];
    if (pick) {
        engine::GameObject* piece = engine::Instantiate(pick, engine::Vec3(0.f), engine::QuatIdentity());
        // About half the time the piece is mirrored by negating x, which keeps the size of its
        // scale.
        if (engine::Random::Value() > 0.5f) {
            engine::Vec3 s = piece->transform().localScale();
            s.x = -s.x;
            piece->transform().SetLocalScale(s);
        }
    }
    if (obstaclePrefab) {
        for (int i = 0; i < obstaclePerSegment; ++i) {
            const float x = engine::Random::Range(-5.5f, 5.5f);
            const float y = engine::Random::Range(0.5f, 0.7f);
            const float z = engine::Random::Range(-20.f, 20.f);
            engine::Instantiate(obstaclePrefab, engine::Vec3(x, y, z), engine::QuatIdentity());
        }
    }
    if (heartPrefab && engine::Random::Value() < heartSpawnChance) {
        const float x = engine::Random::Range(-5.f, 5.f);
        const float y = engine::Random::Range(1.f, 3.f);
        const float z = engine::Random::Range(-20.f, 20.f);
        engine::Instantiate(heartPrefab, engine::Vec3(x, y, z), engine::QuatFromEuler(engine::Vec3(-90.f, 0.f, 0.f)));
    }
}

}  // namespace game
