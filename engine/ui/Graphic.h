#pragma once
// Something drawn in a canvas. Only graphics take pointer hits: an enabled
// graphic with raycastTarget on an active object, inside its screen rect.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Graphic : public Component {
public:
    Vec4 color{1.f, 1.f, 1.f, 1.f};  // RGBA, 0..1
    bool raycastTarget = true;

    // color's alpha times the canvas groups' alpha (for drawing).
    float EffectiveAlpha() const;
};

}  // namespace engine
