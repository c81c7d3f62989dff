/*
 * Gates work behind the services' dependency check, whose answer arrives in a callback and either
 * runs the caller's function or ends in an error line.
 */
#include "game/online/DeveloperChecks.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/services/DependencyCheck.h"
#include "engine/services/HostedServices.h"

namespace game {

void WhenServicesReady(std::function<void()> then) {
    engine::HostedServices::dependencies().CheckAndFixDependencies(
        [then](const engine::ServiceResult<engine::DependencyStatus>& r) {
            // A check that itself failed has no status to read, so it takes the same error path.
            const engine::DependencyStatus status = r.ok() ? r.value : engine::DependencyStatus::UnavailableOther;
            if (status != engine::DependencyStatus::Available) {
                engine::Log::Error(std::string("❌ Services not available: ") + engine::DependencyStatusName(status));
                return;
            }
            engine::Log::Info("✅ Services ready");
            if (then) then();
        });
}

}  // namespace game
