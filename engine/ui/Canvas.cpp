/*
 * Derives a canvas's scale and size from the UISystem's screen size, or a default size without
 * one, and registers the canvas there while it is enabled.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/UISystem.h"

namespace engine {

float Canvas::scaleFactor() const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor_;
    const World* w = World::currentOrNull();
    const UISystem* ui = w ? w->FindSystem<UISystem>() : nullptr;
    Vec2 screen = ui ? ui->screenSize() : Vec2(UISystem::kDefaultScreenWidth, UISystem::kDefaultScreenHeight);
    if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f) return 1.f;
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Blending the logarithms lets opposite ratios cancel out: width ratio 2, height ratio 0.5 and
    // match 0.5 give 1, where a plain average would give 1.25.
    float f = std::exp2(logW + (logH - logW) * m);
    // A zero screen side or a NaN match can end up here as zero, infinity or NaN; 1 keeps the
    // division in canvasSize valid.
    return std::isfinite(f) && f > 0.f ? f : 1.f;
}

void Canvas::SetScaleFactor(float f) { scaleFactor_ = std::isfinite(f) && f > 0.f ? f : 1.f; }

bool Canvas::isRootCanvas() const {
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (p->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    // The walk does not stop at the first canvas found, so the outermost one wins.
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (auto* c = p->gameObject().GetComponent<Canvas>()) root = c;
    return root;
}

Vec2 Canvas::canvasSize() const {
    const World* w = World::currentOrNull();
    const UISystem* ui = w ? w->FindSystem<UISystem>() : nullptr;
    Vec2 screen = ui ? ui->screenSize() : Vec2(UISystem::kDefaultScreenWidth, UISystem::kDefaultScreenHeight);
    return screen / scaleFactor();
}

void Canvas::OnEnable() { World::current().GetSystem<UISystem>().RegisterCanvas(*this); }

void Canvas::OnDisable() {
    if (auto* ui = World::current().FindSystem<UISystem>()) ui->UnregisterCanvas(*this);
}

}  // namespace engine
