#pragma once
// A world with the game scene (or a reduced one) stepped by hand at 1/120 s,
// seeded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "game/scenes/Scenes.h"

namespace game::testing {

class RunCoreTest : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 120.0;

    void SetUp() override {
        engine::Log::SetStderr(false);
        engine::Prefs::DeleteAll();
        engine::Operations::Clear();
        engine::Random::InitState(1234);
        engine::SceneRegistry::Clear();
        game::RegisterScenes();
    }
    void TearDown() override {
        engine::Operations::Clear();
        engine::Prefs::DeleteAll();
    }

    void BuildGame() { world.LoadSceneNow(1); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 120.0 + 0.5)); }

    // Plays (own clip or one-shot) of the named clip recorded so far.
    int SoundPlays(const std::string& clip) {
        int n = 0;
        for (const auto& e : world.GetSystem<engine::AudioSystem>().events())
            if (e.kind != engine::AudioEventKind::Stop && e.clipName() == clip) ++n;
        return n;
    }

    engine::World world;
};

}  // namespace game::testing
