#pragma once
// What the developer test components share: each runs the services'
// dependency check first and stops, logging the status, unless it says the
// services are available.
#include <functional>

namespace game {

void WhenServicesReady(std::function<void()> then);

}  // namespace game
