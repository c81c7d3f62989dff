#pragma once
// Sizes its own RectTransform to the preferred size of the layout group on
// the same object, per axis, when layouts are rebuilt (before the group
// arranges its children).
#include "engine/core/Component.h"

namespace engine {

enum class FitMode { Unconstrained, PreferredSize };

class ContentSizeFitter : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void Fit();
};

}  // namespace engine
