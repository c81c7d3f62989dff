#pragma once
// The phone build's advertising service, played locally: initialising
// succeeds, a load fills at once, and a show of a loaded unit starts and
// completes (watched to the end) in the following frames. A unit not loaded
// fails to show with NotReady. Tests and scripts choose what the next loads
// and shows do (SetNextOutcome): outcomes queue and are used up in order,
// a load failure by the next load, the others by the next show of a loaded
// unit.
#include <deque>
#include <optional>
#include <set>
#include <string>

#include "engine/services/AdvertService.h"
#include "engine/services/PhoneWindow.h"

namespace server {

class LocalAdverts : public engine::AdvertService {
public:
    void Initialize(const std::string& gameId, bool testMode, engine::AdInitializationListener listener) override;
    bool isInitialized() const override { return initialized_; }
    void Load(const std::string& unit, engine::AdLoadListener listener) override;
    void Show(const std::string& unit, engine::AdShowListener listener) override;

    // Ready clears what is queued: loads fill, shows complete.
    enum class Outcome { Ready, Complete, Skip, FailLoad, FailShow };
    // "ready", "complete", "skip", "failLoad", "failShow".
    static std::optional<Outcome> OutcomeNamed(const std::string& name);
    void SetNextOutcome(Outcome outcome);
    void SkipNext(int count) {
        for (int i = 0; i < count; ++i) SetNextOutcome(Outcome::Skip);
    }
    int shows() const { return shows_; }

private:
    bool initialized_ = false;
    std::set<std::string> loaded_;
    int failLoadNext_ = 0;
    std::deque<Outcome> showOutcomes_;
    int shows_ = 0;
};

// The phone window: takes the flags and keeps the last ones.
class LocalPhoneWindow : public engine::PhoneWindow {
public:
    std::optional<std::string> SetSystemUiVisibility(int flags) override {
        flags_ = flags;
        return std::nullopt;
    }
    int flags() const { return flags_; }

private:
    int flags_ = 0;
};

}  // namespace server
