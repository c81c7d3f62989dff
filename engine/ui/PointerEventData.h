#pragma once
// One pointer's event, as the UI event system hands it to pointer hooks.
// Positions are screen pixels, origin at the bottom-left corner, y up.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

enum class PointerButton { Left, Right, Middle };

struct PointerEventData {
    Vec2 position{0.f};
    Vec2 delta{0.f};  // since the previous event of this pointer
    Vec2 pressPosition{0.f};
    PointerButton button = PointerButton::Left;
    int pointerId = 0;  // -1 mouse left, 0.. touches (any stable id works)
    int clickCount = 0;
    Ref<GameObject> pointerEnter;  // object under the pointer (raycast hit)
    Ref<GameObject> pointerPress;  // object that took the press
    Ref<GameObject> pointerDrag;   // object that takes drag events
    bool dragging = false;
    bool eligibleForClick = false;
    bool used = false;

    void Use() { used = true; }
};

}  // namespace engine
