/*
 * Each click on the button starts a routine that disables it, waits cooldownTime and enables it
 * again.
 */
#include "game/pickups/ButtonCooldown.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace game {

void ButtonCooldown::Start() {
    button = GetComponent<engine::Button>();
    if (!button) return;
    engine::Ref<ButtonCooldown> self(this);
    button->onClick.AddListener([self] {
        if (self) engine::StartRoutine(*self, Cooldown(self));
    });
}

engine::Routine ButtonCooldown::Cooldown(engine::Ref<ButtonCooldown> self) {
    if (self->button) self->button->interactable = false;
    co_await engine::Seconds{self->cooldownTime};
    // The component or the button may have been destroyed during the wait, so both are checked
    // again.
    if (self && self->button) self->button->interactable = true;
}

}  // namespace game
