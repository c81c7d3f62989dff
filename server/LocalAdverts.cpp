/*
 * Plays adverts from a little in-memory state and posts each listener's answer through
 * ServiceQueue instead of running it inside the call. Initialize opens the gate, Load puts a unit
 * in loaded_ and Show takes it out again, so one load pays for one show. What happens next is
 * steered by two separate stores: failLoadNext_ counts the loads still to fail, and showOutcomes_
 * holds the results of coming shows in order.
 */
#include "server/LocalAdverts.h"

#include "engine/services/ServiceQueue.h"

namespace server {

using engine::ServiceQueue;

std::optional<LocalAdverts::Outcome> LocalAdverts::OutcomeNamed(const std::string& name) {
    static const std::pair<const char*, Outcome> kNames[] = {{"ready", Outcome::Ready},
                                                             {"complete", Outcome::Complete},
                                                             {"skip", Outcome::Skip},
                                                             {"failLoad", Outcome::FailLoad},
                                                             {"failShow", Outcome::FailShow}};
    for (const auto& [text, outcome] : kNames)
        if (name == text) return outcome;
    // Names match exactly, case included: "failload" finds nothing, and the script operation
    // registered in LocalServices::Services reports it as an unknown outcome.
    return std::nullopt;
}

void LocalAdverts::SetNextOutcome(Outcome outcome) {
    switch (outcome) {
        case Outcome::Ready:
            failLoadNext_ = 0;
            // Units already loaded and the show count stay as they are; only the queued results
            // go.
            showOutcomes_.clear();
            break;
        // Load failures are counted apart from show results, so FailLoad, Skip, FailLoad makes the
        // next two valid loads fail and the next show skip, however loads and shows are
        // interleaved.
        case Outcome::FailLoad: ++failLoadNext_; break;
        default: showOutcomes_.push_back(outcome); break;
    }
}

void LocalAdverts::Initialize(const std::string& gameId, bool, engine::AdInitializationListener listener) {
    if (gameId.empty()) {
        if (listener.onInitializationFailed)
            ServiceQueue::Post([l = listener.onInitializationFailed] {
                l(engine::AdInitializationError::InvalidArgument, "No game identifier.");
            });
        // A refused call leaves initialized_ alone, so an earlier success still stands.
        return;
    }
    initialized_ = true;
    if (listener.onInitializationComplete) ServiceQueue::Post(listener.onInitializationComplete);
}

void LocalAdverts::Load(const std::string& unit, engine::AdLoadListener listener) {
    // This test comes before the failure count, so a load refused here does not use up a queued
    // failure.
    if (!initialized_ || unit.empty()) {
        if (listener.onAdFailedToLoad)
            ServiceQueue::Post([l = listener.onAdFailedToLoad, unit] {
                l(unit, engine::AdLoadError::InitializeFailed, "The advertising service is not initialised.");
            });
        return;
    }
    if (failLoadNext_ > 0) {
        --failLoadNext_;
        if (listener.onAdFailedToLoad)
            ServiceQueue::Post([l = listener.onAdFailedToLoad, unit] {
                l(unit, engine::AdLoadError::NoFill, "No advert to fill the unit.");
            });
        return;
    }
    // A set holds the unit once: loading it twice before a show still allows a single show.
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
    // The unit is used up before the outcome is known, so a show that ends in FailShow also counts
    // in shows_ and needs a new load.
    loaded_.erase(unit);
    ++shows_;
    const Outcome outcome = showOutcomes_.empty() ? Outcome::Complete : showOutcomes_.front();
    if (!showOutcomes_.empty()) showOutcomes_.pop_front();
    if (outcome == Outcome::FailShow) {
        if (listener.onAdShowFailure)
            ServiceQueue::Post([l = listener.onAdShowFailure, unit] {
                l(unit, engine::AdShowError::VideoPlayerError, "The advert could not be played.");
            });
        return;
    }
    const auto state =
        outcome == Outcome::Skip ? engine::AdShowCompletionState::Skipped : engine::AdShowCompletionState::Completed;
    // Start in the next frame, the end in the one after.
    ServiceQueue::Post([listener, unit, state] {
        if (listener.onAdShowStart) listener.onAdShowStart(unit);
        // Posting from inside the first task puts the completion behind the start, so a listener
        // sees them in that order and in separate frames.
        ServiceQueue::Post([listener, unit, state] {
            if (listener.onAdShowComplete) listener.onAdShowComplete(unit, state);
        });
    });
}

}  // namespace server
