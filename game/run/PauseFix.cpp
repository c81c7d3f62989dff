/*
 * Switches raycast blocking on the pause panel's canvas group off and on; without a group only the
 * log line remains.
 */
#include "game/run/PauseFix.h"

#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

void PauseFix::OnJoystickStart() {
    if (pauseCanvasGroup) pauseCanvasGroup->blocksRaycasts = false;
    engine::Log::Info("Joystick held: pause panel lets touches through");
}

void PauseFix::OnJoystickEnd() {
    if (pauseCanvasGroup) pauseCanvasGroup->blocksRaycasts = true;
    engine::Log::Info("Joystick released: pause panel catches touches");
}

}  // namespace game
