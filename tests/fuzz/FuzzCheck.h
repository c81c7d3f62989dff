#pragma once
// What every fuzz target checks besides "no crash, no sanitizer report": a
// refused input gives a reason that is one line of printable, well-formed
// UTF-8 of bounded size. A failed check aborts, so the fuzzer keeps the input.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace fuzz {

// Longest reason a reader may give (the input it quotes is cut well below).
inline constexpr size_t kMaxReasonBytes = 1024;

[[noreturn]] inline void Fail(const char* what, std::string_view detail) {
    const int shown = static_cast<int>(detail.size() > 300 ? 300 : detail.size());
    std::fprintf(stderr, "fuzz check failed: %s: %.*s\n", what, shown, detail.data());
    std::abort();
}

inline void Check(bool ok, const char* what, std::string_view detail = {}) {
    if (!ok) Fail(what, detail);
}

// Judged by the JSON library's strict encoder, not by the escaping code under test.
inline bool WellFormedUtf8(std::string_view s) {
    try {
        (void)nlohmann::json(std::string(s)).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

inline void CheckReason(std::string_view reason) {
    Check(!reason.empty(), "a refusal gives a reason");
    Check(reason.size() <= kMaxReasonBytes, "the reason is bounded", reason);
    for (char c : reason)
        Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "the reason is one printable line", reason);
    Check(WellFormedUtf8(reason), "the reason is UTF-8", reason);
}

}  // namespace fuzz
