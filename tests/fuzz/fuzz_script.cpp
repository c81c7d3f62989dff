// The runner's script reader on arbitrary text: a script is read or refused
// with one line naming the line; what it reads is runnable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/runner/ScriptReader.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<runner::ScriptAction> actions;
    std::string error;
    if (!runner::ScriptReader::Parse(text, &actions, &error)) {
        fuzz::CheckReason(error);
        fuzz::Check(error.rfind("line ", 0) == 0, "the reason names the line", error);
        return 0;
    }
    double previous = 0;
    for (const runner::ScriptAction& a : actions) {
        fuzz::Check(std::isfinite(a.t) && a.t >= previous, "times are finite and do not decrease");
        fuzz::Check(std::isfinite(a.x) && std::isfinite(a.y), "axis values are finite");
        fuzz::Check(a.args.is_array(), "arguments are an array");
        // The trace writes the line as read; it must dump.
        fuzz::Check(!a.source.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).empty(),
                    "the line dumps");
        previous = a.t;
    }
    return 0;
}
