#pragma once
// A one-shot sound when the player comes near an animal or a vehicle: it
// plays once closer than triggerDistance and re-arms once the player is
// farther than triggerDistance + resetBuffer. The sound is chosen by
// animalName (any letter case); an unknown name only warns.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class PlaySoundNearPlayer : public engine::Component {
public:
    std::string animalName = "Horse";
    float triggerDistance = 10.f;
    float resetBuffer = 2.f;
    bool hasPlayed = false;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    void PlayAnimalSound() const;
    engine::Ref<engine::GameObject> player_;
};

}  // namespace game
