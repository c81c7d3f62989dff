/*
 * Forwards function calls to an inner service and injects faults on the way. Call takes one
 * decision from NextFault, tells the call observer, then answers with a fault, drops the answer,
 * delays it or passes it through. Faults queued for a name are used up before the random mode is
 * consulted. Answers that reach the caller go through one wrapper, which tells the reply observer
 * first.
 */
#include "engine/services/InstrumentedFunctions.h"

#include "engine/services/ServiceQueue.h"

namespace engine {

// The match is exact and case-sensitive; out keeps its old value when false is returned.
bool ParseFaultMode(const std::string& text, FaultMode& out) {
    if (text == "fail") out = FaultMode::Fail;
    else if (text == "late") out = FaultMode::Late;
    else if (text == "lost") out = FaultMode::Lost;
    else return false;
    return true;
}

const char* FaultModeName(FaultMode mode) {
    switch (mode) {
        case FaultMode::Fail: return "fail";
        case FaultMode::Late: return "late";
        case FaultMode::Lost: return "lost";
    }
    return "fail";
}

InstrumentedFunctions::InstrumentedFunctions(std::shared_ptr<FunctionService> inner) : inner_(std::move(inner)) {}

void InstrumentedFunctions::AddFault(const std::string& name, int count, FaultMode mode, double seconds) {
    // NextFault hands out the front entry before counting it down, so an entry must stand for at
    // least one call.
    if (count <= 0) return;
    faults_[name].push_back({mode, count, seconds});
}

void InstrumentedFunctions::ClearFaults() { faults_.clear(); }

int InstrumentedFunctions::pendingFaults(const std::string& name) const {
    auto it = faults_.find(name);
    if (it == faults_.end()) return 0;
    int n = 0;
    for (const auto& f : it->second) n += f.count;
    return n;
}

bool InstrumentedFunctions::SetRandomFaults(const RandomFaults& faults) {
    const auto share = [](double v) { return v >= 0 && v <= 1; };
    // The tests are written so that NaN fails them too; the 1e-9 lets through shares whose sum
    // rounds to just over 1.
    if (!share(faults.fail) || !share(faults.late) || !share(faults.lost) ||
        faults.fail + faults.late + faults.lost > 1 + 1e-9 || !(faults.lateSeconds >= 0))
        return false;
    random_ = faults;
    randomOn_ = faults.fail + faults.late + faults.lost > 0;
    // Seeding restarts the sequence, so setting the same faults again repeats the same draws.
    randomSource_.seed(faults.seed);
    return true;
}

std::optional<InstrumentedFunctions::Fault> InstrumentedFunctions::NextFault(const std::string& name) {
    if (auto it = faults_.find(name); it != faults_.end() && !it->second.empty()) {
        Fault fault = it->second.front();
        // The copy taken above outlives the pop. An entry with count 2 serves two calls and is
        // removed by the second.
        if (--it->second.front().count <= 0) it->second.pop_front();
        return fault;
    }
    if (!randomOn_) return std::nullopt;
    // One draw per call, whatever it decides, so a run's faults depend only on its calls.
    const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(randomSource_);
    // The shares are stacked as thresholds: with fail 0.1, late 0.2 and lost 0.1, a draw of 0.25
    // is late, and one of 0.4 or more means no fault.
    if (draw < random_.fail) return Fault{FaultMode::Fail, 1, 0};
    if (draw < random_.fail + random_.late) return Fault{FaultMode::Late, 1, random_.lateSeconds};
    if (draw < random_.fail + random_.late + random_.lost) return Fault{FaultMode::Lost, 1, 0};
    return std::nullopt;
}

void InstrumentedFunctions::Call(const std::string& region, const std::string& name,
                                 const std::optional<Json>& payload, ServiceCallback<Json> done) {
    const std::optional<Fault> fault = NextFault(name);
    if (onCall_) onCall_(name, payload, fault ? std::optional<FaultMode>(fault->mode) : std::nullopt);
    // What the caller receives, reported as it is delivered.
    auto deliver = [name, done, observer = onReply_](const ServiceResult<Json>& r) {
        // The observer was copied when the call was made, so replacing it does not affect calls
        // already under way.
        if (observer) observer(name, r.ok(), r.value, r.error);
        if (done) done(r);
    };
    if (fault && fault->mode == FaultMode::Fail) {
        // Posted rather than delivered here, so the caller's continuation never runs inside Call.
        ServiceQueue::Post([deliver] {
            deliver(ServiceResult<Json>::Faulted(ServiceError::Group(
                "The service is unavailable.",
                {ServiceError::Function(FunctionErrorCode::Unavailable, "The service is unavailable.")})));
        });
        return;
    }
    if (fault && fault->mode == FaultMode::Lost) {
        // The empty continuation swallows the result, so neither done nor the reply observer runs.
        inner_->Call(region, name, payload, [](const ServiceResult<Json>&) {});
        return;
    }
    if (fault && fault->mode == FaultMode::Late) {
        const double seconds = fault->seconds;
        inner_->Call(region, name, payload, [deliver, seconds](const ServiceResult<Json>& r) {
            // The delay counts from the inner answer, not from the call. The result is captured by
            // value because the reference need not outlive this continuation.
            ServiceQueue::PostAfter(seconds, [deliver, r] { deliver(r); });
        });
        return;
    }
    inner_->Call(region, name, payload, deliver);
}

}  // namespace engine
