#pragma once
// A viewport (its own rectangle) over a larger content rectangle. Dragging
// moves the content by the pointer's movement (screen pixels / scale factor)
// within its bounds; normalizedPosition is 0..1 per axis (x: 0 = left edge
// shown, y: 1 = top edge shown).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollRect : public Component {
public:
    Ref<RectTransform> content;
    bool horizontal = false;
    bool vertical = true;

    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(const Vec2& p);

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

private:
    // Content space left over the viewport, per axis (>= 0).
    Vec2 Overflow() const;
};

}  // namespace engine
