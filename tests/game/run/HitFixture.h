#pragma once
// The game scene with the run context, the player and its model at hand, for
// the timed effects, hits and continues. Speeds stay put outside Playing, so
// the speed cases run in the Login state the scene starts in.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/run/FollowCamera.h"
#include "game/run/GameManager.h"
#include "game/run/PlayerInfo.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"
#include "game/run/WalkableSideKill.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {

class HitTestBase : public RunCoreTest {
protected:
    void SetUp() override {
        RunCoreTest::SetUp();
        BuildGame();
        Step();
        context = RefHolder::Instance();
        ASSERT_NE(context, nullptr);
        manager = GameManager::Instance();
        info = context->thePlayer->GetComponent<PlayerInfo>();
        movement = context->thePlayer->GetComponent<PlayerMovement>();
        collider = context->thePlayer->GetComponent<engine::Collider>();
        hits = context->walkableSideKill.get();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(movement, nullptr);
        ASSERT_NE(collider, nullptr);
        ASSERT_NE(hits, nullptr);
        RefHolder::isImmortal = false;
        // No dodge unless a case asks for one.
        info->dodge = 0.f;
    }
    void TearDown() override {
        engine::Random::ClearScript();
        RunCoreTest::TearDown();
    }

    engine::Animator* ModelAnimator() const {
        return context->playerModel ? context->playerModel->GetComponentInChildren<engine::Animator>(true) : nullptr;
    }
    engine::Animator* CameraAnimator() const { return context->mainCam->GetComponent<engine::Animator>(); }
    FollowCamera* Follow() const { return context->mainCam->GetComponent<FollowCamera>(); }
    std::string ModelState() const {
        auto* a = ModelAnimator();
        return a ? a->currentState(0) : std::string();
    }
    int Plays(const std::string& clip) {
        int n = 0;
        for (const auto& e : world.GetSystem<engine::AudioSystem>().events())
            if (e.kind != engine::AudioEventKind::Stop && e.clipName() == clip) ++n;
        return n;
    }
    void SetSpeed(float speed) {
        movement->forwardSpeed = speed;
        movement->RealForwardSpeed = speed;
    }
    // A hit that is neither dodged nor ignored.
    void Hit() {
        engine::Random::Script({1.0});
        hits->playerHit();
    }

    RefHolder* context = nullptr;
    GameManager* manager = nullptr;
    PlayerInfo* info = nullptr;
    PlayerMovement* movement = nullptr;
    engine::Collider* collider = nullptr;
    WalkableSideKill* hits = nullptr;
};

}  // namespace game::testing
