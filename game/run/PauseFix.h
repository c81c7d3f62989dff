#pragma once
// Keeps the pause panel from swallowing the touches of the on-screen joystick:
// while the joystick is held, the panel's canvas group lets pointer hits
// through. The scene binds both operations to the joystick's press and release.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
}

namespace game {

class PauseFix : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> pauseCanvasGroup;  // scene data: the pause panel's group

    void OnJoystickStart();
    void OnJoystickEnd();
};

}  // namespace game
