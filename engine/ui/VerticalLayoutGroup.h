/*
 * Stacks children in a column by passing true for vertical_.
 */
#pragma once
#include "engine/ui/StackLayoutGroup.h"

namespace engine {

class VerticalLayoutGroup : public StackLayoutGroup {
public:
    VerticalLayoutGroup() : StackLayoutGroup(true) {}
};

}  // namespace engine
