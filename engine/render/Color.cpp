/*
 * Blends colours channel by channel and parses hex colour text. Lerp limits t and hands over to
 * LerpUnclamped; FromHex gathers byte values and leaves the scaling to 0..1 to FromBytes.
 */
#include "engine/render/Color.h"

#include <algorithm>

namespace engine {

Color Color::Lerp(const Color& from, const Color& to, float t) {
    return LerpUnclamped(from, to, std::clamp(t, 0.f, 1.f));
}

Color Color::LerpUnclamped(const Color& from, const Color& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

std::optional<Color> Color::FromHex(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 255, so six digits give an opaque colour.
    int bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size(); ++i) {
        char c = hex[i];
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) return std::nullopt;
        int& b = bytes[i / 2];
        // The first digit of a pair is the high one: "EB" gives 14 * 16 = 224, then 224 + 11 =
        // 235.
        b = (i % 2 == 0) ? v * 16 : (b + v);
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

}  // namespace engine
