#pragma once
// One timed event of the day-night cycle: fires once a day when the hour
// comes within the tolerance of `Time`.
#include <string>

#include "engine/core/Event.h"

namespace game::Kelmori {

struct EventInfo {
    std::string eventName;
    float Time = 0.f;  // hour, 0 to 24
    engine::Event<> Event;
    bool executed = false;
};

}  // namespace game::Kelmori
