/*
 * Turns the child count and the constraint into a column count, from which both measuring and
 * arranging derive their rows and block size. Only Flexible reads the group's current width; the
 * fixed modes depend on counts alone. Arranging aligns the whole block once, then steps through
 * the cells from its corner.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

int GridLayoutGroup::ColumnCount() const {
    const int n = LayoutChildCount();
    const int count = std::max(1, constraintCount);
    switch (constraint) {
        case GridConstraint::FixedColumnCount:
            return count;
        case GridConstraint::FixedRowCount:
            // Rounds up so that no child is left over: 7 children in 3 rows give (7 + 2) / 3 = 3
            // columns.
            return std::max(1, (n + count - 1) / count);
        case GridConstraint::Flexible:
            break;
    }
    UIRect r = RectTransform::CanvasRectOf(gameObject());
    float inner = r.width - padding.left - padding.right;
    float step = cellSize.x + spacing.x;
    // Zero or negative steps cannot be divided by, so all children go in one row.
    if (step <= 0.f) return std::max(1, n);
    // The last column has no spacing after it, so one spacing is added first: width 320 with cells
    // of 100 and spacing 10 gives 330 / 110 = 3.
    return std::max(1, static_cast<int>(std::floor((inner + spacing.x) / step)));
}

Vec2 GridLayoutGroup::PreferredSize() const {
    const int n = LayoutChildCount();
    // Unused columns take no space: 2 children under a fixed count of 5 ask for the width of 2.
    const int cols = std::min(ColumnCount(), std::max(1, n));
    const int rows = n == 0 ? 0 : (n + cols - 1) / cols;
    Vec2 s(static_cast<float>(cols) * cellSize.x + static_cast<float>(std::max(0, cols - 1)) * spacing.x,
           static_cast<float>(rows) * cellSize.y + static_cast<float>(std::max(0, rows - 1)) * spacing.y);
    return s + Vec2(padding.left + padding.right, padding.top + padding.bottom);
}

void GridLayoutGroup::Arrange() {
    const int n = LayoutChildCount();
    if (n == 0) return;
    const int cols = ColumnCount();
    const int usedCols = std::min(cols, n);
    const int rows = (n + cols - 1) / cols;
    UIRect r = RectTransform::CanvasRectOf(gameObject());
    Vec2 inner(r.width - padding.left - padding.right, r.height - padding.top - padding.bottom);
    Vec2 block(static_cast<float>(usedCols) * cellSize.x + static_cast<float>(usedCols - 1) * spacing.x,
               static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y);
    // The fraction of the free space placed before the block; a block larger than the inner area
    // makes it negative.
    float startX = padding.left + (inner.x - block.x) * AnchorFractionX(childAlignment);
    float startY = padding.top + (inner.y - block.y) * AnchorFractionY(childAlignment);
    ForEachLayoutChild([&](GameObject& child, int i) {
        const int col = i % cols, row = i / cols;
        Place(*child.GetComponent<RectTransform>(), startX + static_cast<float>(col) * (cellSize.x + spacing.x),
              startY + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize);
    });
}

}  // namespace engine
