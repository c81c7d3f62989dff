#include "engine/services/InstrumentedFunctions.h"

#include "engine/services/ServiceQueue.h"

namespace engine {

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

void InstrumentedFunctions::Call(const std::string& region, const std::string& name,
                                 const std::optional<Json>& payload, ServiceCallback<Json> done) {
    if (onCall_) onCall_(name, payload);
    std::optional<Fault> fault;
    if (auto it = faults_.find(name); it != faults_.end() && !it->second.empty()) {
        fault = it->second.front();
        if (--it->second.front().count <= 0) it->second.pop_front();
    }
    // What the caller receives, reported as it is delivered.
    auto deliver = [name, done, observer = onReply_](const ServiceResult<Json>& r) {
        if (observer) observer(name, r.ok(), r.value, r.error);
        if (done) done(r);
    };
    if (fault && fault->mode == FaultMode::Fail) {
        ServiceQueue::Post([deliver] {
            deliver(ServiceResult<Json>::Faulted(ServiceError::Group(
                "The service is unavailable.",
                {ServiceError::Function(FunctionErrorCode::Unavailable, "The service is unavailable.")})));
        });
        return;
    }
    if (fault && fault->mode == FaultMode::Lost) {
        inner_->Call(region, name, payload, [](const ServiceResult<Json>&) {});
        return;
    }
    if (fault && fault->mode == FaultMode::Late) {
        const double seconds = fault->seconds;
        inner_->Call(region, name, payload, [deliver, seconds](const ServiceResult<Json>& r) {
            ServiceQueue::PostAfter(seconds, [deliver, r] { deliver(r); });
        });
        return;
    }
    inner_->Call(region, name, payload, deliver);
}

}  // namespace engine
