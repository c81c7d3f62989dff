#pragma once
// The rectangle of a UI element, laid out against its parent's rectangle.
//
// RectTransform is a component next to the object's Transform: the hierarchy
// (parent, sibling order, names) is the Transform's; the 2D layout values are
// this component's and the Transform's position is not used by the UI. An
// object without a RectTransform inside a canvas takes its parent's rectangle.
// Rotation and scale of UI elements are not modelled.
//
// Units: canvas units (screen pixels / root canvas scale factor), origin at
// the bottom-left of the root canvas, y up. Values follow the usual rules:
//   anchor box   = parent rect between anchorMin and anchorMax
//   size         = anchor box size + sizeDelta
//   pivot point  = anchor box min + anchor box size * pivot + anchoredPosition
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIRect.h"

namespace engine {

class Canvas;

enum class RectAxis { Horizontal, Vertical };

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.f};
    Vec2 sizeDelta{100.f, 100.f};

    // The local rectangle relative to the pivot (x, y = -pivot * size).
    UIRect rect() const;
    // The rectangle in root-canvas units.
    UIRect canvasRect() const;
    // The rectangle in screen pixels (bottom-left origin) for drawing and hits.
    UIRect screenRect() const;
    UIRect parentRect() const;

    Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1.f) - pivot); }
    void SetOffsetMin(const Vec2& v);
    void SetOffsetMax(const Vec2& v);
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    // Anchors and offsets that fill the parent.
    void Stretch();

    // Rectangles of any object in a canvas (a bare object: its parent's).
    static UIRect CanvasRectOf(const GameObject& go);
    static UIRect ScreenRectOf(const GameObject& go);
    // Scale factor of the root canvas above go (1 outside a canvas).
    static float ScaleFactorOf(const GameObject& go);

    void OnEnable() override;
    void OnDisable() override;

private:
    long long enabledFrame_ = -1;
};

}  // namespace engine
