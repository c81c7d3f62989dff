#pragma once
// The game scene with its bosses, stepped by hand at 1/120 s outside a run
// (the runner stands still, nothing rolls for a boss unless a test asks), so
// that a fight can be started by name and its timeline read frame by frame.
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/bosses/BatBoss.h"
#include "game/bosses/BossManager.h"
#include "game/bosses/GoldItem.h"
#include "game/bosses/RabbitBoss.h"
#include "game/bosses/SlimeBoss.h"
#include "game/bosses/UFOBoss.h"
#include "game/progress/PointInfo.h"
#include "game/run/RefHolder.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {

class BossTest : public RunCoreTest {
protected:
    void SetUp() override {
        RunCoreTest::SetUp();
        engine::Time::SetTimeScale(1.f);
        BuildGame();
        Step();
        scheduler = BossManager::Instance();
        ASSERT_NE(scheduler, nullptr);
        scheduler->isBossOn = false;
        runner = RefHolder::Instance()->thePlayer.get();
    }
    void TearDown() override {
        engine::Random::ClearScript();
        engine::Time::SetTimeScale(1.f);
        RunCoreTest::TearDown();
    }

    template <class T>
    T* Boss() const {
        for (auto& go : scheduler->bosses)
            if (T* b = go ? go->GetComponent<T>() : nullptr) return b;
        return nullptr;
    }
    BossBase* Spawn(const std::string& name) {
        EXPECT_TRUE(scheduler->SpawnBoss(name)) << name;
        engine::GameObject* active = scheduler->ActiveBoss();
        return active ? active->GetComponent<BossBase>() : nullptr;
    }
    // The run's total score, through the checkpoint offset (the runner stands at its menu z).
    void SetScore(int score) {
        PointInfo::Instance()->addingPoint = score - static_cast<int>(runner->transform().position().z);
        Step();
    }
    void RunnerAt(float x, float z) {
        engine::Vec3 p = runner->transform().position();
        runner->transform().SetPosition(engine::Vec3(x, p.y, z));
    }
    template <class T>
    std::vector<T*> Live() const {
        std::vector<T*> out;
        for (T* c : engine::FindObjectsOfType<T>())
            if (!c->gameObject().destroyPending()) out.push_back(c);
        return out;
    }
    int Played(const std::string& clip) const {
        int n = 0;
        for (auto& e : engine::World::current().GetSystem<engine::AudioSystem>().events())
            if (e.clip && e.clip->name == clip) ++n;
        return n;
    }

    BossManager* scheduler = nullptr;
    engine::GameObject* runner = nullptr;
};

}  // namespace game::testing
