/*
 * Start reads the saved choice, finds the volume's ambient-occlusion settings and puts both the
 * effect and the switch in that state before it listens for changes. From then on
 * OnToggleValueChanged applies and saves each change.
 */
#include "game/ui/AmbientOcclusionToggle.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/ui/Toggle.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiShared.h"

namespace game {

void AmbientOcclusionToggle::Start() {
    if (!engine::Prefs::HasKey(PREF_KEY)) {
        engine::Prefs::SetInt(PREF_KEY, 0);
        engine::Prefs::Save();
    }
    const int value = engine::Prefs::GetInt(PREF_KEY, 0);
    ao_ = postProcessVolume ? postProcessVolume->ambientOcclusion() : nullptr;
    if (!ao_) {
        engine::Log::Warning("⚠️ ไม่พบ Ambient Occlusion ใน Post Process Volume");
        return;
    }
    // ao_ is a plain pointer and cannot tell when its volume is gone; this Ref can, so the handler
    // tests both.
    aoOwner_ = postProcessVolume;
    ao_->enabled = value == 1;
    if (aoToggle) {
        // Set without notifying, so showing the saved state neither clicks, saves nor warns.
        aoToggle->SetIsOnWithoutNotify(value == 1);
        engine::Ref<AmbientOcclusionToggle> self(this);
        aoToggle->onValueChanged.AddListener([self](bool on) {
            if (self) self->OnToggleValueChanged(on);
        });
    }
}

void AmbientOcclusionToggle::OnToggleValueChanged(bool isOn) {
    if (!ao_ || !aoOwner_) return;
    ao_->enabled = isOn;
    engine::Prefs::SetInt(PREF_KEY, isOn ? 1 : 0);
    engine::Prefs::Save();
    ui::Click(3);
    if (isOn)
        if (UIManager* shell = UIManager::Instance()) shell->ShowError(kWarning);
}

}  // namespace game
