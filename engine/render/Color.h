/*
 * A small colour value type with named constants, conversions from bytes and hex text, and
 * channelwise arithmetic. The operators treat alpha like the other channels and keep results
 * outside 0..1, so a caller that needs the range has to clamp.
 */
#pragma once
// Linear RGBA colour, each channel 0..1 (not clamped while computing).
#include <optional>
#include <string_view>

namespace engine {

struct Color {
    float r = 0.f, g = 0.f, b = 0.f, a = 1.f;

    // A default colour is opaque black, because a starts at 1.
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1.f, 1.f, 1.f, 1.f}; }
    static constexpr Color black() { return {0.f, 0.f, 0.f, 1.f}; }
    static constexpr Color clear() { return {0.f, 0.f, 0.f, 0.f}; }
    static constexpr Color red() { return {1.f, 0.f, 0.f, 1.f}; }
    static constexpr Color green() { return {0.f, 1.f, 0.f, 1.f}; }
    static constexpr Color blue() { return {0.f, 0.f, 1.f, 1.f}; }
    // 255, 235, 4 of 255.
    static constexpr Color yellow() { return {1.f, 0.92156863f, 0.015686275f, 1.f}; }
    static constexpr Color cyan() { return {0.f, 1.f, 1.f, 1.f}; }
    static constexpr Color magenta() { return {1.f, 0.f, 1.f, 1.f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.f}; }

    // t clamped to [0, 1].
    static Color Lerp(const Color& from, const Color& to, float t);
    // A t outside [0, 1] extrapolates: from 0.2 to 0.6 at t = 1.5 gives 0.8.
    static Color LerpUnclamped(const Color& from, const Color& to, float t);
    // "#RRGGBB", "#RRGGBBAA", with or without '#'; nothing for anything else.
    static std::optional<Color> FromHex(std::string_view hex);
    // 0..255 per channel.
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        // The float divisor keeps this from being integer division. Inputs are not range-checked,
        // so 510 gives 2.
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }

    // Alpha is scaled too: an opaque colour times 0.5 has alpha 0.5.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Compares the floats exactly, so colours reached by different arithmetic can differ through
    // rounding.
    constexpr bool operator==(const Color& o) const = default;
};

}  // namespace engine
