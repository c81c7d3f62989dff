#pragma once
// The game scene with a floor on the "Ground" layer whose top is at y = 0,
// the runner standing on it, stepped by hand at 1/120 s.
#include <cmath>

#include "engine/core/Layers.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/run/GameManager.h"
#include "game/run/PlayerMovement.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {

class MotionTest : public RunCoreTest {
protected:
    void SetUp() override {
        RunCoreTest::SetUp();
        BuildGame();
        manager = GameManager::Instance();
        ASSERT_NE(manager, nullptr);
        root = world.FindWithTag("Player");
        ASSERT_NE(root, nullptr);
        movement = root->GetComponent<PlayerMovement>();
        capsule = root->GetComponent<engine::CapsuleCollider>();
        ASSERT_NE(movement, nullptr);
        ASSERT_NE(capsule, nullptr);
        floor = world.CreateGameObject("Floor");
        floor->SetLayer(engine::LayerMask::NameToLayer("Ground"));
        floor->transform().SetPosition(engine::Vec3(0.f, -0.5f, 0.f));
        floor->AddComponent<engine::BoxCollider>()->SetSize(engine::Vec3(40.f, 1.f, 4000.f));
        Step();
    }

    engine::InputSystem& input() { return world.GetSystem<engine::InputSystem>(); }

    void Play() {
        manager->SetGameState(GameState::Playing);
        Step();
    }
    // Outside Playing with the component on: only the physics-step ground test acts.
    void GroundTestOnly() {
        manager->SetGameState(GameState::Login);
        movement->SetEnabled(true);
        Step();
    }
    void PlaceOnFloor() {
        root->transform().SetPosition(engine::Vec3(0.f, 0.f, root->transform().position().z));
        movement->verticalVelocity = 0.f;
        StepSeconds(0.05);
        ASSERT_TRUE(movement->isGrounded);
    }
    // The runner stays out of the floor's reach.
    void PlaceInAir(float y = 50.f) {
        root->transform().SetPosition(engine::Vec3(0.f, y, 0.f));
        movement->isGrounded = false;
    }
    float Y() const { return root->transform().position().y; }
    float X() const { return root->transform().position().x; }

    GameManager* manager = nullptr;
    engine::GameObject* root = nullptr;
    engine::GameObject* floor = nullptr;
    PlayerMovement* movement = nullptr;
    engine::CapsuleCollider* capsule = nullptr;
};

}  // namespace game::testing
