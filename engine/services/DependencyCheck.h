#pragma once
// The hosted services' start-up check: whether the services this device needs
// are there and usable. Its answer arrives through ServiceQueue.
#include "engine/services/ServiceResult.h"

namespace engine {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

class DependencyCheck {
public:
    virtual ~DependencyCheck() = default;
    virtual void CheckAndFixDependencies(ServiceCallback<DependencyStatus> done) = 0;
};

}  // namespace engine
