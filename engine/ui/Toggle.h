#pragma once
// An on/off switch. A click flips it (see ToggleGroup for grouped toggles);
// onValueChanged runs only when the value changes and only from SetIsOn.
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable {
public:
    UIEvent<bool> onValueChanged;
    // Shown while on (the check mark); its object is activated to match.
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* g);
    // What a click does; returns false when not interactable.
    bool Press();

    void OnPointerClick(PointerEventData& e) override;
    void OnDestroy() override;

private:
    void Set(bool on, bool notify);
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

}  // namespace engine
