#pragma once
// The video settings' shadow switch: the sun casts hard shadows or none. The
// choice ("ShadowOn", first start 1) is written without an explicit save; the
// store's ordinary write-back at exit keeps it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Light;
class Toggle;
}  // namespace engine

namespace game {

class ShadowToggle : public engine::Component {
public:
    static constexpr const char* ShadowPrefKey = "ShadowOn";

    engine::Ref<engine::Light> directionalLight;
    engine::Ref<engine::Toggle> shadowToggle;

    void SetShadow(bool isOn);

    void Start() override;
};

}  // namespace game
