/*
 * Builds the JSON form of a timestamp, keeping nanos within 0 to 999999999.
 */
#include "engine/services/DocumentStore.h"

namespace engine {

Json DocumentStore::Timestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    auto ns = duration_cast<nanoseconds>(when.time_since_epoch()).count();
    long long seconds = ns / 1000000000LL;
    long long nanos = ns % 1000000000LL;
    // Division truncates toward zero: half a second before the epoch gives 0 and -500000000,
    // corrected to -1 and 500000000.
    if (nanos < 0) {
        nanos += 1000000000LL;
        --seconds;
    }
    Json t = Json::object();
    t["seconds"] = seconds;
    t["nanos"] = nanos;
    Json out = Json::object();
    out["__timestamp"] = std::move(t);
    return out;
}

}  // namespace engine
