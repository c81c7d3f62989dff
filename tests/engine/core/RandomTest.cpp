/*
 * Checks the random source in its two modes: a script of fixed draws, where the test picks each
 * number, and a seeded generator. The script shows how one draw maps to a float, a float range and
 * an int range.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"

using namespace engine;

TEST(RandomTest, ScriptedDrawsMapToEachKindAndReachBothEnds) {
    struct Case {
        double u;
        float value;
        float rangeF;  // Range(2, 4)
        int rangeI;    // Range(0, 3)
    };
    const Case cases[] = {
        {0.0, 0.f, 2.f, 0},
        {1.0, 1.f, 4.f, 2},  // the int draw never reaches its upper bound
        {0.5, 0.5f, 3.f, 1},
        {0.9999, 0.9999f, 3.9998f, 2},
        {0.3333, 0.3333f, 2.6666f, 0},
    };
    for (const auto& c : cases) {
        // Three equal draws, one for each call below; none may be left at the end.
        Random::Script({c.u, c.u, c.u});
        EXPECT_FLOAT_EQ(Random::Value(), c.value) << c.u;
        EXPECT_NEAR(Random::Range(2.f, 4.f), c.rangeF, 1e-4f) << c.u;
        EXPECT_EQ(Random::Range(0, 3), c.rangeI) << c.u;
    }
    EXPECT_EQ(Random::ScriptLeft(), 0u);
}

TEST(RandomTest, SeededSourceIsRepeatableAndInRange) {
    Random::ClearScript();
    Random::InitState(42);
    float a[5];
    for (float& v : a) v = Random::Value();
    Random::InitState(42);
    for (float v : a) EXPECT_EQ(Random::Value(), v);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        int k = Random::Range(0, 3);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 3);
        sawLow |= k == 0;
        sawHigh |= k == 2;
        float f = Random::Range(-1.f, 1.f);
        ASSERT_GE(f, -1.f);
        ASSERT_LE(f, 1.f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(Random::Range(5, 5), 5) << "an empty int range gives its lower end";
}
