#pragma once
// What every fuzz target checks besides "no crash, no sanitizer report": a
// refused input gives a reason that is one line of printable, well-formed
// UTF-8 of bounded size. A failed check aborts, so the fuzzer keeps the input.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

// Longest reason a reader may give (the input it quotes is cut well below).
inline constexpr size_t kMaxReasonBytes = 1024;

[[noreturn]] inline void Fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "fuzz check failed: %s: %.*s\n", what, static_cast<int>(detail.size() > 300 ? 300 : detail.size()),
                 detail.data());
    std::abort();
}

inline void Check(bool ok, const char* what, std::string_view detail = {}) {
    if (!ok) Fail(what, detail);
}

inline bool WellFormedUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t len = 1;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) len = 2;
        else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        const auto second = static_cast<unsigned char>(s[i + 1]);
        if (second < lo || second > hi) return false;
        for (size_t k = 2; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

inline void CheckReason(std::string_view reason) {
    Check(!reason.empty(), "a refusal gives a reason");
    Check(reason.size() <= kMaxReasonBytes, "the reason is bounded", reason);
    for (char c : reason) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "the reason is one printable line", reason);
    Check(WellFormedUtf8(reason), "the reason is UTF-8", reason);
}

}  // namespace fuzz
