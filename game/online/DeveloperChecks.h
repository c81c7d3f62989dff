#pragma once
// The services' dependency check before a use of them (the restore at start,
// the developer test components): `then` runs when it says the services are
// available; any other status is logged at error level and nothing runs.
#include <functional>

namespace game {

void WhenServicesReady(std::function<void()> then);

}  // namespace game
