#include "server/LocalAdverts.h"

#include "engine/services/ServiceQueue.h"

namespace server {

using engine::ServiceQueue;

void LocalAdverts::Initialize(const std::string& gameId, bool, engine::AdInitializationListener listener) {
    if (gameId.empty()) {
        if (listener.onInitializationFailed)
            ServiceQueue::Post([l = listener.onInitializationFailed] {
                l(engine::AdInitializationError::InvalidArgument, "No game identifier.");
            });
        return;
    }
    initialized_ = true;
    if (listener.onInitializationComplete) ServiceQueue::Post(listener.onInitializationComplete);
}

void LocalAdverts::Load(const std::string& unit, engine::AdLoadListener listener) {
    if (!initialized_ || unit.empty()) {
        if (listener.onAdFailedToLoad)
            ServiceQueue::Post([l = listener.onAdFailedToLoad, unit] {
                l(unit, engine::AdLoadError::InitializeFailed, "The advertising service is not initialised.");
            });
        return;
    }
    loaded_.insert(unit);
    if (listener.onAdLoaded) ServiceQueue::Post([l = listener.onAdLoaded, unit] { l(unit); });
}

void LocalAdverts::Show(const std::string& unit, engine::AdShowListener listener) {
    if (!loaded_.count(unit)) {
        if (listener.onAdShowFailure)
            ServiceQueue::Post([l = listener.onAdShowFailure, unit] {
                l(unit, engine::AdShowError::NotReady, "The advert is not loaded.");
            });
        return;
    }
    loaded_.erase(unit);
    ++shows_;
    const auto state = skipNext_ > 0 ? engine::AdShowCompletionState::Skipped : engine::AdShowCompletionState::Completed;
    if (skipNext_ > 0) --skipNext_;
    // Start in the next frame, the end in the one after.
    ServiceQueue::Post([listener, unit, state] {
        if (listener.onAdShowStart) listener.onAdShowStart(unit);
        ServiceQueue::Post([listener, unit, state] {
            if (listener.onAdShowComplete) listener.onAdShowComplete(unit, state);
        });
    });
}

}  // namespace server
