/*
 * Computes rectangles by walking up the parents on every call; none is stored, so a changed anchor
 * or size counts at the next query. CanvasRectOf is the base of the other queries, and
 * ScreenRectOf scales its result to pixels. The setters solve the same layout equations backwards
 * for sizeDelta and anchoredPosition. The enable and disable hooks only serve the UI trace.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UITrace.h"

namespace engine {

namespace {

// With the default values in an 800 x 600 parent at the origin, the anchor box is the point (400,
// 300) and the result is a 100 x 100 rectangle starting at (350, 250).
UIRect Layout(const RectTransform& rt, const UIRect& parent) {
    Vec2 boxMin = parent.min() + parent.size() * rt.anchorMin;
    Vec2 boxSize = parent.size() * (rt.anchorMax - rt.anchorMin);
    Vec2 size = boxSize + rt.sizeDelta;
    Vec2 pivotPoint = boxMin + boxSize * rt.pivot + rt.anchoredPosition;
    Vec2 min = pivotPoint - size * rt.pivot;
    return {min.x, min.y, size.x, size.y};
}

}  // namespace

UIRect RectTransform::rect() const {
    UIRect r = canvasRect();
    return {-pivot.x * r.width, -pivot.y * r.height, r.width, r.height};
}

UIRect RectTransform::parentRect() const {
    const Transform* p = transform().parent();
    return p ? CanvasRectOf(p->gameObject()) : UIRect{};
}

UIRect RectTransform::canvasRect() const { return CanvasRectOf(gameObject()); }

UIRect RectTransform::screenRect() const { return ScreenRectOf(gameObject()); }

UIRect RectTransform::CanvasRectOf(const GameObject& go) {
    const Canvas* canvas = go.GetComponent<Canvas>();
    const RectTransform* rt = go.GetComponent<RectTransform>();
    if (canvas && canvas->isRootCanvas()) {
        // A root canvas outside world space takes its size from the canvas, ignores its own
        // RectTransform and ends the recursion.
        if (canvas->renderMode != RenderMode::WorldSpace) {
            Vec2 s = canvas->canvasSize();
            return {0.f, 0.f, s.x, s.y};
        }
        // Against an empty parent the anchors add nothing, so sizeDelta is the full size.
        if (rt) return Layout(*rt, UIRect{});
    }
    const Transform* p = go.transform().parent();
    UIRect parent = p ? CanvasRectOf(p->gameObject()) : UIRect{};
    return rt ? Layout(*rt, parent) : parent;
}

float RectTransform::ScaleFactorOf(const GameObject& go) {
    const Canvas* root = nullptr;
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
    return root && root->renderMode != RenderMode::WorldSpace ? root->scaleFactor() : 1.f;
}

UIRect RectTransform::ScreenRectOf(const GameObject& go) {
    UIRect r = CanvasRectOf(go);
    float s = ScaleFactorOf(go);
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

void RectTransform::SetOffsetMin(const Vec2& v) {
    Vec2 offset = v - offsetMin();
    sizeDelta -= offset;
    // The size shrinks by the offset while the pivot moves by (1 - pivot) of it, which leaves
    // offsetMax where it was. SetOffsetMax mirrors this and keeps offsetMin.
    anchoredPosition += offset * (Vec2(1.f) - pivot);
}

void RectTransform::SetOffsetMax(const Vec2& v) {
    Vec2 offset = v - offsetMax();
    sizeDelta += offset;
    anchoredPosition += offset * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    int i = axis == RectAxis::Horizontal ? 0 : 1;
    UIRect p = parentRect();
    float parentSize = i == 0 ? p.width : p.height;
    // The anchors already supply part of the size: in a parent 800 wide, with anchors 0 and 1, a
    // size of 300 needs a sizeDelta of -500.
    sizeDelta[i] = size - parentSize * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::Stretch() {
    anchorMin = Vec2(0.f);
    anchorMax = Vec2(1.f);
    anchoredPosition = Vec2(0.f);
    sizeDelta = Vec2(0.f);
}

// Show/hide records name only the object whose own active flag changed: a
// child enabled in the same frame as its parent's RectTransform is part of
// the parent's show; a child switched off with its parent keeps activeSelf.
void RectTransform::OnEnable() {
    // Stamped before the trace check, so the frame is known even if tracing is switched on later.
    enabledFrame_ = Time::frameCount();
    if (!UITrace::Enabled()) return;
    for (const Transform* p = transform().parent(); p; p = p->parent())
        if (auto* prt = p->gameObject().GetComponent<RectTransform>()) {
            if (prt->enabledFrame_ == enabledFrame_) return;
            // Only the nearest ancestor with a RectTransform is compared.
            break;
        }
    UITrace::Shown(gameObject());
}

void RectTransform::OnDisable() {
    if (UITrace::Enabled() && !gameObject().activeSelf()) UITrace::Hidden(gameObject());
}

}  // namespace engine
