/*
 * Converts between the content's place and a 0..1 scroll position, using the canvas rectangles of
 * viewport and content. The scroll position is not stored: the content's anchoredPosition is the
 * only state, so moving the content from elsewhere also scrolls it. A drag moves the content
 * freely first and then brings it back within bounds.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

Vec2 ScrollRect::Overflow() const {
    RectTransform* c = content.get();
    if (!c) return Vec2(0.f);
    UIRect view = RectTransform::CanvasRectOf(gameObject());
    UIRect r = c->canvasRect();
    return glm::max(Vec2(0.f), r.size() - view.size());
}

Vec2 ScrollRect::normalizedPosition() const {
    RectTransform* c = content.get();
    if (!c) return Vec2(0.f);
    UIRect view = RectTransform::CanvasRectOf(gameObject());
    UIRect r = c->canvasRect();
    Vec2 over = Overflow();
    // An axis whose content fits reports the left or top edge.
    Vec2 out(0.f, 1.f);
    if (over.x > 0.f) out.x = std::clamp((view.x - r.x) / over.x, 0.f, 1.f);
    // Content 500 high in a view of 200 overflows by 300; with its bottom 300 below the view's,
    // the result is 300 / 300 = 1, the top edge.
    if (over.y > 0.f) out.y = std::clamp((view.y - r.y) / over.y, 0.f, 1.f);
    return out;
}

void ScrollRect::SetNormalizedPosition(const Vec2& p) {
    RectTransform* c = content.get();
    if (!c) return;
    UIRect view = RectTransform::CanvasRectOf(gameObject());
    UIRect r = c->canvasRect();
    Vec2 over = Overflow();
    Vec2 target = glm::clamp(p, Vec2(0.f), Vec2(1.f));
    for (int i = 0; i < 2; ++i) {
        // NaN or a fitting axis leaves that coordinate alone.
        if (std::isnan(target[i]) || over[i] <= 0.f) continue;
        float wantMin = view.min()[i] - target[i] * over[i];
        // Moves by a difference, so the content's anchors and pivot do not matter.
        c->anchoredPosition[i] += wantMin - r.min()[i];
    }
}

void ScrollRect::OnBeginDrag(PointerEventData&) {}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c || e.button != PointerButton::Left) return;
    Vec2 d = e.delta / RectTransform::ScaleFactorOf(gameObject());
    if (!horizontal) d.x = 0.f;
    if (!vertical) d.y = 0.f;
    Vec2 over = Overflow();
    if (over.x <= 0.f) d.x = 0.f;
    if (over.y <= 0.f) d.y = 0.f;
    c->anchoredPosition += d;
    // Reading clamps to 0..1 and writing that back pulls overshooting content to its edge.
    SetNormalizedPosition(normalizedPosition());
}

void ScrollRect::OnEndDrag(PointerEventData&) {}

}  // namespace engine
