#pragma once
// An empty component that scene objects of the set-up still carry.
#include "engine/core/Component.h"

namespace game {

class NewBehaviourScript : public engine::Component {};

}  // namespace game
