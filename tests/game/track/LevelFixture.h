#pragma once
// The track's scene data in a reduced world: the managers (GameManager only),
// a bare player root and the track build step, with the biome scenes
// registered. Stepped by hand at 1/120 s with a seeded source.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/run/GameManager.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"
#include "game/scenes/Scenes.h"
#include "game/bosses/BossManager.h"
#include "game/track/LevelControls.h"
#include "game/track/LightingManager.h"
#include "game/track/SegmentGen.h"
#include "game/track/ThemeLoader.h"

namespace game::testing {

class TrackTest : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 120.0;
    static constexpr int kNoRoll = 1000000;  // seconds

    void SetUp() override {
        engine::Log::SetStderr(false);
        engine::Operations::Clear();
        engine::Random::InitState(4321);
        engine::Random::ClearScript();
        engine::SceneRegistry::Clear();
        game::RegisterScenes();
        engine::SceneRegistry::Register(-1, "TrackTest", [](engine::World& w) {
            GameSceneBuilder b(w);
            b.managers = b.Create("Managers");
            b.managers->AddComponent<GameManager>();
            // A scheduler that never rolls within a test, for its flags.
            b.managers->AddComponent<BossManager>()->waitTime = kNoRoll;
            b.playerRoot = b.Create("Player");
            buildTrack(b);
            FailOnMissingReferences(b);
        });
    }
    void TearDown() override {
        engine::Random::ClearScript();
        engine::Operations::Clear();
    }

    // Replaces whatever the world holds, biome scenes included.
    void BuildTrackScene() {
        world.LoadSceneNow("TrackTest");
        level = LevelControls::Instance();
        loader = ThemeLoader::Instance();
        segments = loader ? loader->segmentGen.get() : nullptr;
        ASSERT_NE(level, nullptr);
        ASSERT_NE(loader, nullptr);
        ASSERT_NE(segments, nullptr);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 120.0 + 0.5)); }
    void SetState(GameState s) { GameManager::Instance()->SetGameState(s); }

    bool BiomeLoaded(int index) const {
        return engine::SceneManager::GetSceneByName(BiomeSceneNames()[static_cast<size_t>(index)]).isLoaded();
    }
    int LoadedBiomes() const {
        int n = 0;
        for (int i = 0; i < LevelControls::kBiomeCount; ++i) n += BiomeLoaded(i) ? 1 : 0;
        return n;
    }
    // Raw value that makes Random::Range(0, 3) give `index`.
    static double BiomeDraw(int index) { return (index + 0.5) / 3.0; }

    engine::World world;
    LevelControls* level = nullptr;
    ThemeLoader* loader = nullptr;
    SegmentGen* segments = nullptr;
};

}  // namespace game::testing
