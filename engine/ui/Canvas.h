#pragma once
// The root of a UI tree. A root canvas (no canvas above it) spans the screen:
// its rectangle is the screen size divided by its scale factor, in canvas
// units. Screen-space canvases take pointer hits; world-space ones are kept
// as data (laid out from their own RectTransform, never hit).
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
// ConstantPixelSize uses the scale factor as set; ScaleWithScreenSize derives
// it from the reference resolution like the usual canvas scaler.
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;  // higher is drawn later and hit first
    ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
    Vec2 referenceResolution{1920.f, 1080.f};
    float matchWidthOrHeight = 0.f;  // 0 width, 1 height

    // Screen pixels per canvas unit; always > 0.
    float scaleFactor() const;
    void SetScaleFactor(float f);
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // Size of the root rectangle in canvas units (screen-space root canvases).
    Vec2 canvasSize() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    float scaleFactor_ = 1.f;
};

}  // namespace engine
