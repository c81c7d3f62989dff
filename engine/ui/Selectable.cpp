/*
 * Keeps the hover and left-button press state from the pointer hooks, and answers whether the
 * control may act. The answers are worked out on each call, so canvas group changes need no
 * notification.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::EffectiveInteractable(gameObject());
}

bool Selectable::IsReachable() const {
    return IsInteractable() && CanvasGroup::EffectiveBlocksRaycasts(gameObject());
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button == PointerButton::Left) pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button == PointerButton::Left) pointerDown_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }

void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }

// Resets both flags, so a control disabled in mid-press does not come back pressed or hovered.
// Overrides have to call this to keep that.
void Selectable::OnDisable() {
    pointerInside_ = false;
    pointerDown_ = false;
}

}  // namespace engine
