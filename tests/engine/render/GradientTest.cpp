/*
 * Checks gradient sampling and hex colour parsing against values worked out by hand. The gradient
 * tests sample with Evaluate and pass the result to ExpectColorNear, which compares channel by
 * channel and prints t, so that a failing table row can be identified. The hex cases use the same
 * comparison once a text has parsed.
 */
#include <gtest/gtest.h>

#include "engine/render/Color.h"
#include "engine/render/Gradient.h"

using namespace engine;

namespace {

struct GradientCase {
    float t;
    Color expected;
};

void ExpectColorNear(const Color& a, const Color& b, float t) {
    EXPECT_NEAR(a.r, b.r, 1e-5f) << "t=" << t;
    EXPECT_NEAR(a.g, b.g, 1e-5f) << "t=" << t;
    EXPECT_NEAR(a.b, b.b, 1e-5f) << "t=" << t;
    EXPECT_NEAR(a.a, b.a, 1e-5f) << "t=" << t;
}

TEST(GradientTest, EvaluateBlendsBetweenKeysAndHoldsTheEnds) {
    // Keys given out of order on purpose.
    Gradient g({{Color::blue(), 0.75f}, {Color::red(), 0.25f}, {Color::green(), 0.5f}},
               {{1.f, 0.f}, {0.f, 1.f}});
    // The second key list is alpha, falling from 1 at t=0 to 0 at t=1, so alpha is 1 - t between
    // them. The 0.6 row lies (0.6 - 0.5) / 0.25 = 0.4 of the way from green to blue, giving 0.6
    // green, 0.4 blue and alpha 0.4.
    const GradientCase cases[] = {
        {-1.f, {1.f, 0.f, 0.f, 1.f}},      // before 0: clamped
        {0.f, {1.f, 0.f, 0.f, 1.f}},       // before the first colour key: held
        {0.25f, {1.f, 0.f, 0.f, 0.75f}},   // on a key
        {0.375f, {0.5f, 0.5f, 0.f, 0.625f}},  // halfway between red and green
        {0.6f, {0.f, 0.6f, 0.4f, 0.4f}},
        {0.9f, {0.f, 0.f, 1.f, 0.1f}},     // after the last colour key: held
        {1.f, {0.f, 0.f, 1.f, 0.f}},
        {2.f, {0.f, 0.f, 1.f, 0.f}},
    };
    for (const auto& c : cases) ExpectColorNear(g.Evaluate(c.t), c.expected, c.t);
}

TEST(GradientTest, MissingKeysReadAsOpaqueWhiteAndFixedModeSteps) {
    Gradient empty;
    ExpectColorNear(empty.Evaluate(0.3f), Color::white(), 0.3f);

    Gradient fixed({{Color::black(), 0.f}, {Color::white(), 0.5f}}, {});
    fixed.mode = GradientMode::Fixed;
    // No blending here: 0.2 lies between black at 0 and white at 0.5 and takes the colour of the
    // later key.
    ExpectColorNear(fixed.Evaluate(0.2f), Color::white(), 0.2f);
    ExpectColorNear(fixed.Evaluate(0.f), Color::black(), 0.f);
}

TEST(ColorTest, FromHex) {
    struct HexCase {
        const char* text;
        bool ok;
        Color expected;
    };
    const HexCase cases[] = {
        {"#FFEB04", true, Color::yellow()},
        {"ff000080", true, Color::FromBytes(255, 0, 0, 128)},
        {"#12345", false, {}},
        {"#GG0000", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        auto parsed = Color::FromHex(c.text);
        // This has to be an ASSERT, since after a mismatch the next line could dereference an
        // empty optional.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (c.ok) ExpectColorNear(*parsed, c.expected, 0.f);
    }
}

}  // namespace
