#pragma once
// Run statistics on the player root: the chosen character, lives, bullets,
// damage, critical and dodge chances and the two passive-skill durations.
// RefHolder fills it at every Play from the character's base table and the
// worn items; hits, hearts and the continue change the lives, shots spend
// bullets. It keeps the health bar and the model's "Life" parameter current
// and flashes the red screen once a second while one life or none is left.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingleInstance.h"

namespace engine {
class Image;
}

namespace game {

class PlayerInfo : public engine::Component {
public:
    static PlayerInfo* Instance() { return instance_.get(); }

    std::string currentCharacter = "Tovik";
    int runX2Duration = 2;   // seconds
    int shieldDuration = 5;  // seconds
    int maxLife = 5;
    int life = 5;
    int bullets = 100;
    int maxBullets = 100;
    int damage = 1;
    float critical = 10.f;  // percent
    float dodge = 10.f;     // percent
    engine::Ref<engine::Image> healthBarFill;

    // Starting ammunition: the TNT-skill level adds 3 a level above 1.
    void loadBullet();
    void LoseLife(int amount);
    void AddLife(int amount);
    void UpdateHealthUI();
    void UpdateAnimator();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static engine::SingleInstance<PlayerInfo> instance_;
    engine::RoutineHandle redScreenLoop_;
    bool lowHealth_ = false;
    bool registered_ = false;
};

}  // namespace game
