#pragma once
// The on-screen fire button of the HUD: holding it fires through the
// runner's hold-to-shoot routine (one shot at once, then every 0.2 s),
// releasing it stops that routine. Nothing starts while the runner already
// shoots (the "Shoot" key) or while the HUD layout is being edited.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace game {

class PlayerMovement;

class PassiveShootButton : public engine::Component {
public:
    engine::Ref<PlayerMovement> playerMovement;  // scene data

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

private:
    engine::RoutineHandle shootRoutine_;
};

}  // namespace game
