/*
 * Passes false to the StackLayoutGroup constructor and inherits the rest unchanged.
 */
#pragma once
#include "engine/ui/StackLayoutGroup.h"

namespace engine {

class HorizontalLayoutGroup : public StackLayoutGroup {
public:
    HorizontalLayoutGroup() : StackLayoutGroup(false) {}
};

}  // namespace engine
