#pragma once
// Children in cells of cellSize, filled row by row from the top-left corner.
// The column count is constraintCount (FixedColumnCount), derived from the
// rows (FixedRowCount), or as many as fit the inner width (Flexible, >= 1).
#include "engine/ui/LayoutGroup.h"

namespace engine {

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 cellSize{100.f, 100.f};
    Vec2 spacing{0.f};
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    int ColumnCount() const;
    Vec2 PreferredSize() const override;

protected:
    void Arrange() override;
};

}  // namespace engine
