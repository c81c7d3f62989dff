/*
 * Keeps an on/off state in step with its graphic and its optional group; Press and both setters
 * end in Set, which does nothing when the state is unchanged.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/GameObject.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

void Toggle::SetIsOn(bool on) { Set(on, true); }

void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    isOn_ = on;
    if (Graphic* g = graphic.get()) g->gameObject().SetActive(on);
    // The group switches the others off before this toggle's own listeners run; a silent change
    // skips the group as well.
    if (on && notify && group_) group_->NotifyToggleOn(*this);
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (group_.get() == g) return;
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(*this);
    group_ = g;
    if (g) g->RegisterToggle(*this);
}

bool Toggle::Press() {
    if (!IsInteractable()) return false;
    // The press counts as taken although the toggle stays on.
    if (isOn_ && group_ && !group_->allowSwitchOff) return true;
    SetIsOn(!isOn_);
    return true;
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerButton::Left) Press();
}

void Toggle::OnDestroy() { SetGroup(nullptr); }

}  // namespace engine
