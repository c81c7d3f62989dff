#pragma once
// Locks the button on its own object for cooldownTime seconds after each
// click. Without a button on the object it does nothing. The lock is a
// routine on the button's object: hiding the object during the lock ends the
// routine with the button still locked.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
}

namespace game {

class ButtonCooldown : public engine::Component {
public:
    float cooldownTime = 5.f;  // scaled seconds
    engine::Ref<engine::Button> button;  // found at start on the same object

    void Start() override;

private:
    static engine::Routine Cooldown(engine::Ref<ButtonCooldown> self);
};

}  // namespace game
