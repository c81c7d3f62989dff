/*
 * Measures and places children along one line, using vertical_ to pick which Vec2 index is the
 * main axis, so one body serves both rows and columns. PreferredSize adds up the children's
 * current canvas sizes without moving them. Arrange first totals the main-axis lengths to find the
 * starting offset, then places each child and steps along.
 */
#include "engine/ui/StackLayoutGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Vec2 StackLayoutGroup::PreferredSize() const {
    const int main = vertical_ ? 1 : 0, cross = 1 - main;
    Vec2 total(0.f);
    int n = 0;
    ForEachLayoutChild([&](const GameObject& child, int) {
        Vec2 s = RectTransform::CanvasRectOf(child).size();
        total[main] += s[main];
        total[cross] = std::max(total[cross], s[cross]);
        ++n;
    });
    // Three children have two gaps; with one child or none, spacing adds nothing.
    if (n > 1) total[main] += spacing * static_cast<float>(n - 1);
    total.x += padding.left + padding.right;
    total.y += padding.top + padding.bottom;
    return total;
}

void StackLayoutGroup::Arrange() {
    const int main = vertical_ ? 1 : 0, cross = 1 - main;
    const int n = LayoutChildCount();
    if (n == 0) return;
    UIRect r = RectTransform::CanvasRectOf(gameObject());
    Vec2 inner(r.width - padding.left - padding.right, r.height - padding.top - padding.bottom);
    const bool controlMain = vertical_ ? childControlHeight : childControlWidth;
    const bool expandMain = vertical_ ? childForceExpandHeight : childForceExpandWidth;
    const bool controlCross = vertical_ ? childControlWidth : childControlHeight;
    const float gaps = spacing * static_cast<float>(n - 1);
    // With an inner length of 320, spacing 10 and four children, each gets (320 - 30) / 4 = 72.5.
    // The floor at 0 prevents negative sizes when the gaps alone exceed the space.
    const float shared = std::max(0.f, (inner[main] - gaps) / static_cast<float>(n));

    float total = gaps;
    ForEachLayoutChild([&](const GameObject& child, int) {
        // This size choice must match the one in the placing pass, or the alignment offset would
        // be wrong.
        total += controlMain && expandMain ? shared : RectTransform::CanvasRectOf(child).size()[main];
    });
    // Alignment fractions run left to right and top to bottom.
    const float alignMain = vertical_ ? AnchorFractionY(childAlignment) : AnchorFractionX(childAlignment);
    const float alignCross = vertical_ ? AnchorFractionX(childAlignment) : AnchorFractionY(childAlignment);
    // An inner length of 300 with 200 used leaves 100, so centring starts at 50. Overflowing
    // children start at the leading edge.
    float pos = std::max(0.f, inner[main] - total) * alignMain;

    ForEachLayoutChild([&](GameObject& child, int) {
        RectTransform& rt = *child.GetComponent<RectTransform>();
        Vec2 size = RectTransform::CanvasRectOf(child).size();
        if (controlMain && expandMain) size[main] = shared;
        if (controlCross) size[cross] = inner[cross];
        // Not clamped: a centred child 140 across in a space of 100 gets -20 and overhangs both
        // sides equally.
        float crossPos = (inner[cross] - size[cross]) * alignCross;
        Vec2 at;
        at[main] = pos;
        at[cross] = crossPos;
        Place(rt, padding.left + at.x, padding.top + at.y, size);
        pos += size[main] + spacing;
    });
}

}  // namespace engine
