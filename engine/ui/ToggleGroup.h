#pragma once
// Keeps at most one toggle of the group on; with allowSwitchOff false a click
// on the toggle that is on leaves it on.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle& t);
    void UnregisterToggle(Toggle& t);
    // Turns the other toggles off (notifying) after `on` was switched on.
    void NotifyToggleOn(Toggle& on);
    bool AnyTogglesOn() const;

private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
