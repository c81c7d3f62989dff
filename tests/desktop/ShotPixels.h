#pragma once
// Reading the colours of a screenshot taken under Xvfb.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "engine/platform/sdl/Png.h"
#include "tests/desktop/UnderXvfb.h"

namespace shot {

using desktop_testing::HaveXvfb;

struct Rgb {
    float r, g, b;
};

// x from the left, y from the top, in a 1280 x 720 picture.
inline Rgb At(const engine::PngImage& img, int x, int y) {
    const uint8_t* p = img.At(x, y);
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f};
}
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
    return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
inline bool Near(Rgb a, Rgb b, float tol = 0.03f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

}  // namespace shot
