#pragma once
// Switches the menu's preview cameras on in the menu and the run's extra
// cameras on during a run, each frame; other states keep the last arrangement.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class CameraManager : public engine::Component {
public:
    engine::Ref<engine::GameObject> characterCamera;
    engine::Ref<engine::GameObject> clothCamera;
    engine::Ref<engine::GameObject> visitCamera;
    engine::Ref<engine::GameObject> characterWithClothCamera;
    engine::Ref<engine::GameObject> skyCamera;
    engine::Ref<engine::GameObject> lensCamera;

    void Update() override;

private:
    void SetMenuCameras(bool on);
    void SetRunCameras(bool on);
};

}  // namespace game
