#pragma once
// An outline drawn around the graphic on the same object.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Outline : public Component {
public:
    Vec4 effectColor{0.f, 0.f, 0.f, 0.5f};
    Vec2 effectDistance{1.f, -1.f};  // canvas units
    bool useGraphicAlpha = true;
};

}  // namespace engine
