#pragma once
// Children in a row (horizontal) or a column (vertical), in sibling order from
// the left or the top. A child keeps its own size unless the group controls
// that axis: across the stack it then fills the inner width or height; along
// the stack, with childForceExpand, the children share the space equally.
#include "engine/ui/LayoutGroup.h"

namespace engine {

class StackLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.f;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    Vec2 PreferredSize() const override;

protected:
    explicit StackLayoutGroup(bool vertical) : vertical_(vertical) {}
    void Arrange() override;

private:
    bool vertical_;
};

}  // namespace engine
