#pragma once
// Left on the continue panel of older scene data; it does nothing.
#include "engine/core/Component.h"

namespace game {

class RespawnPanel : public engine::Component {};

}  // namespace game
