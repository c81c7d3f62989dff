#pragma once
// The game scene with the run context's shooting wired, in the menu (the
// runner stands still), the sounds of the effect source readable.
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/effects/AudioManager.h"
#include "game/run/Bullet.h"
#include "game/run/GameManager.h"
#include "game/run/PlayerInfo.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {

class ShootTest : public RunCoreTest {
protected:
    void SetUp() override {
        RunCoreTest::SetUp();
        BuildGame();
        Step();
        context = RefHolder::Instance();
        info = PlayerInfo::Instance();
        ASSERT_NE(context, nullptr);
        ASSERT_NE(info, nullptr);
        movement = context->thePlayer->GetComponent<PlayerMovement>();
        ASSERT_NE(movement, nullptr);
        audio().ClearEvents();
    }

    GameManager* manager() { return GameManager::Instance(); }
    engine::AudioSystem& audio() { return world.GetSystem<engine::AudioSystem>(); }
    // Clip names of the effect source's plays, in order.
    std::vector<std::string> SfxPlays() {
        std::vector<std::string> out;
        const AudioManager* hub = AudioManager::Instance();
        for (auto& e : audio().events())
            if (hub && hub->sfxSource && e.sourceId == hub->sfxSource->sourceId() &&
                e.kind != engine::AudioEventKind::Stop)
                out.push_back(e.clipName());
        return out;
    }
    int SfxCount(const std::string& clip) {
        int n = 0;
        for (auto& name : SfxPlays()) n += name == clip;
        return n;
    }
    std::vector<Bullet*> Shots() { return world.FindObjectsOfType<Bullet>(); }
    Bullet* OnlyShot() {
        auto shots = Shots();
        return shots.size() == 1 ? shots.front() : nullptr;
    }
    // An obstacle root with a trigger volume on a child, as the pools make them.
    engine::GameObject* Obstacle(const std::string& tag, engine::Vec3 at) {
        engine::GameObject* root = world.CreateGameObject(tag + "Root");
        root->SetTag(tag);
        root->transform().SetPosition(at);
        engine::GameObject* volume = world.CreateGameObject("Volume", &root->transform());
        auto* box = volume->AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize(engine::Vec3(2.f, 2.f, 1.f));
        return root;
    }
    engine::Vec3 ShotStart() const { return context->shootOrigin->position() + engine::Vec3(0.5f, 0.9f, 2.f); }

    RefHolder* context = nullptr;
    PlayerInfo* info = nullptr;
    PlayerMovement* movement = nullptr;
};

}  // namespace game::testing
