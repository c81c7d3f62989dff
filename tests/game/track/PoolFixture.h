#pragma once
// A reduced game scene for the obstacle pools and roadside movers: the game
// state, the run context with a bare runner moved by hand, the effects and
// sound services, stepped at 1/120 s with a seeded random source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefab.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/AudioManager.h"
#include "game/effects/ParticlesManager.h"
#include "game/run/GameManager.h"
#include "game/run/RefHolder.h"
#include "game/bosses/BossManager.h"

namespace game::testing {

// A template with `variants` looks under "Model" ("Root/Model" when `shakeFall`).
inline engine::PrefabPtr PoolTemplate(const std::string& name, int variants, bool shakeFall = false) {
    return engine::MakePrefab(name, [variants, shakeFall](engine::GameObject& root) {
        engine::Transform* parent = &root.transform();
        if (shakeFall) parent = &engine::CreateGameObject("Root", parent)->transform();
        engine::GameObject* holder = engine::CreateGameObject("Model", parent);
        for (int i = 0; i < variants; ++i)
            engine::CreateGameObject(std::string("V").append(std::to_string(i)), &holder->transform());
    });
}

class PoolTest : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 120.0;

    void SetUp() override {
        engine::Log::SetStderr(false);
        engine::Prefs::DeleteAll();
        engine::Operations::Clear();
        engine::Random::InitState(77);
    }
    void TearDown() override {
        engine::Random::ClearScript();
        engine::Operations::Clear();
        engine::Prefs::DeleteAll();
    }

    // `extra` adds the objects under test once the services exist.
    template <class F>
    void Build(F&& extra) {
        world.BuildScene("pools", [&](engine::World& w) {
            engine::GameObject* managers = w.CreateGameObject("Managers");
            managers->AddComponent<GameManager>();
            // A scheduler that never rolls within a test, for its flags.
            managers->AddComponent<BossManager>()->waitTime = 1000000;
            auto* context = managers->AddComponent<RefHolder>();
            runner = w.CreateGameObject("Player");
            runner->SetTag("Player");
            context->thePlayer = runner;
            auto* effects = w.CreateGameObject("ParticlesManager")->AddComponent<ParticlesManager>();
            for (const char* key : {"Explosion", "RandomExplode"})
                effects->particles.push_back({key, engine::MakePrefab(key, [](engine::GameObject& root) {
                                                  root.AddComponent<engine::ParticleSystem>()->duration = 1.f;
                                              })});
            engine::GameObject* hubObject = w.CreateGameObject("AudioManager");
            auto* hub = hubObject->AddComponent<AudioManager>();
            hub->sfxSource = hubObject->AddComponent<engine::AudioSource>();
            for (const char* field : {"horseFx", "Tiger", "Deer", "car1", "car2", "car3", "car4", "police", "UFO",
                                      "bomb2Fx", "SlimeSound"})
                if (auto* clip = hub->ClipField(field)) *clip = engine::MakeAudioClip(field, 1.f);
            extra(w);
        });
    }

    void SetState(GameState s) { GameManager::Instance()->SetGameState(s); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 120.0 + 0.5)); }
    void ObstaclesOn(bool on) { BossManager::Instance()->isObstaclesOn = on; }
    void RunnerAt(float z) { runner->transform().SetPosition(engine::Vec3(0.f, 0.f, z)); }

    // Spawned copies of an effect still alive, in spawn order.
    std::vector<engine::Vec3> Effects(const std::string& key) const {
        std::vector<engine::Vec3> out;
        world.ForEachObject([&](engine::GameObject& go) {
            if (go.name() == key + "(Clone)" && !go.destroyPending()) out.push_back(go.transform().position());
        });
        return out;
    }
    // Clips played by the effects source.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (auto& e : engine::World::current().GetSystem<engine::AudioSystem>().events())
            if (e.clip) out.push_back(e.clip->name);
        return out;
    }

    engine::World world;
    engine::GameObject* runner = nullptr;
};

}  // namespace game::testing
