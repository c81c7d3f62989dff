/*
 * Start applies the saved choice to the light and the switch, then listens for changes, which
 * SetShadow applies and stores. Without a light Start leaves the switch unconnected.
 */
#include "game/ui/ShadowToggle.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/render/Light.h"
#include "engine/ui/Toggle.h"
#include "game/ui/UiShared.h"

namespace game {

void ShadowToggle::Start() {
    if (!directionalLight) {
        engine::Log::Warning("⚠️ ShadowToggle: ไม่มีแสงอาทิตย์ในฉาก");
        return;
    }
    // A missing key counts as 1, so shadows start on; a stored value other than 1 means off.
    const bool on = engine::Prefs::GetInt(ShadowPrefKey, 1) == 1;
    directionalLight->shadows = on ? engine::LightShadows::Hard : engine::LightShadows::None;
    if (shadowToggle) {
        shadowToggle->SetIsOnWithoutNotify(on);
        engine::Ref<ShadowToggle> self(this);
        shadowToggle->onValueChanged.AddListener([self](bool value) {
            if (self) self->SetShadow(value);
        });
    }
}

void ShadowToggle::SetShadow(bool isOn) {
    ui::Click(1);
    // The light is tested again because it may have gone since Start. Returning here leaves the
    // stored choice as it was.
    if (!directionalLight) {
        engine::Log::Warning("⚠️ ShadowToggle: ไม่มีแสงอาทิตย์ในฉาก");
        return;
    }
    directionalLight->shadows = isOn ? engine::LightShadows::Hard : engine::LightShadows::None;
    engine::Prefs::SetInt(ShadowPrefKey, isOn ? 1 : 0);
    engine::Log::Info(std::string("เงา: ") + (isOn ? "เปิด" : "ปิด"));
}

}  // namespace game
