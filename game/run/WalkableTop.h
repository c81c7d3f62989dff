#pragma once
// Marker on the tops of obstacles a runner may stand on; it has no behaviour.
#include "engine/core/Component.h"

namespace game {

class WalkableTop : public engine::Component {};

}  // namespace game
