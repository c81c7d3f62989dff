/*
 * Takes one measurement from the layout group and writes it only to the axes set to PreferredSize,
 * leaving Unconstrained axes as they are.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ContentSizeFitter::Fit() {
    if (!isActiveAndEnabled()) return;
    auto* rt = GetComponent<RectTransform>();
    auto* group = GetComponent<LayoutGroup>();
    if (!rt || !group) return;
    // Both axes use this measurement, taken before either size changes.
    Vec2 size = group->PreferredSize();
    if (horizontalFit == FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(RectAxis::Horizontal, size.x);
    if (verticalFit == FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(RectAxis::Vertical, size.y);
}

}  // namespace engine
