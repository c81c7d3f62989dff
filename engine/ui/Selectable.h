#pragma once
// Base of the controls a player operates. A control acts only while it
// IsInteractable(): its own flag, every canvas group above it, and the
// component enabled on an active object. Overriding the pointer hooks makes a
// selectable's object the one that takes presses from its child graphics.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Selectable : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;

    bool IsInteractable() const;
    // Whether a pointer could reach it: interactable and no canvas group above
    // it stops pointer hits.
    bool IsReachable() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnDisable() override;

private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

}  // namespace engine
