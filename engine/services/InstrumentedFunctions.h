#pragma once
// A FunctionService in front of another, through which every function call
// of the game passes: it reports each call and each reply delivered to the
// caller (the headless trace writes them), and it can make the next calls of
// a function fail, answer late or never answer (test and script tooling).
//   fail: the call does not reach the functions; the caller gets a fault.
//   late: the call runs; its answer is delivered `seconds` of unscaled time later.
//   lost: the call runs; its answer never reaches the caller.
// The random mode (off unless asked for: soak runs) gives each call that has
// no queued fault one of the three by chance, from its own seeded source so
// the game's random sequence is the same with or without it.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "engine/services/FunctionService.h"

namespace engine {

enum class FaultMode { Fail, Late, Lost };
bool ParseFaultMode(const std::string& text, FaultMode& out);
const char* FaultModeName(FaultMode mode);

class InstrumentedFunctions : public FunctionService {
public:
    // fault: what this call gets, if anything.
    using CallObserver = std::function<void(const std::string& name, const std::optional<Json>& payload,
                                            std::optional<FaultMode> fault)>;
    // ok: the result's value in `data`; else the fault's error group in `error` (may be none).
    using ReplyObserver = std::function<void(const std::string& name, bool ok, const Json& data,
                                             const std::optional<ServiceError>& error)>;

    explicit InstrumentedFunctions(std::shared_ptr<FunctionService> inner);

    void Call(const std::string& region, const std::string& name, const std::optional<Json>& payload,
              ServiceCallback<Json> done) override;

    // The next `count` calls of `name` get `mode` (after faults queued before).
    void AddFault(const std::string& name, int count, FaultMode mode, double seconds = 0);
    void ClearFaults();

    // Shares of calls (each 0 to 1, together at most 1) that fail, answer
    // `lateSeconds` late or are lost, drawn per call from `seed`. All zero: off.
    struct RandomFaults {
        unsigned long long seed = 0;
        double fail = 0, late = 0, lost = 0;
        double lateSeconds = 2.0;
    };
    // False (and nothing changed) when the shares are out of range.
    bool SetRandomFaults(const RandomFaults& faults);
    int pendingFaults(const std::string& name) const;

    void SetCallObserver(CallObserver o) { onCall_ = std::move(o); }
    void SetReplyObserver(ReplyObserver o) { onReply_ = std::move(o); }

private:
    struct Fault {
        FaultMode mode;
        int count;
        double seconds;
    };

    std::shared_ptr<FunctionService> inner_;
    std::optional<Fault> NextFault(const std::string& name);

    std::map<std::string, std::deque<Fault>> faults_;
    RandomFaults random_;
    bool randomOn_ = false;
    std::mt19937_64 randomSource_;
    CallObserver onCall_;
    ReplyObserver onReply_;
};

}  // namespace engine
