#pragma once
// A push button: onClick runs on a left click (press and release on it) and
// on Press(), only while the button IsInteractable().
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Button : public Selectable {
public:
    UIEvent<> onClick;

    // Returns whether onClick ran.
    bool Press();

    void OnPointerClick(PointerEventData& e) override;
};

}  // namespace engine
