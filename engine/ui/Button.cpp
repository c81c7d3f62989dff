/*
 * Left clicks go through Press, so one interactable check covers both clicks and direct calls.
 */
#include "engine/ui/Button.h"

#include "engine/ui/PointerEventData.h"

namespace engine {

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerButton::Left) Press();
}

}  // namespace engine
