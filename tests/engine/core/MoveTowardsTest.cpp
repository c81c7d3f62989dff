#include <gtest/gtest.h>

#include "engine/core/Transform.h"

namespace {

struct MoveCase {
    engine::Vec3 from, to;
    float maxDelta;
    engine::Vec3 expected;
};

TEST(MoveTowardsTest, StepsAtMostTheDeltaAndLandsOnTheTarget) {
    const MoveCase cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3.f, {3, 0, 0}},          // a step along the line
        {{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2.f, 0}},     // half way along a 3-4-5 line
        {{1, 1, 1}, {1, 1, 2}, 1.f, {1, 1, 2}},           // exactly the distance: on the target
        {{0, 0, 0}, {0, 0, 0.5f}, 5.f, {0, 0, 0.5f}},     // closer than the delta: no overshoot
        {{2, 2, 2}, {2, 2, 2}, 1.f, {2, 2, 2}},           // already there
        {{0, 0, 0}, {0, 10, 0}, 0.f, {0, 0, 0}},          // no time passed
    };
    for (const MoveCase& c : cases) {
        const engine::Vec3 got = engine::MoveTowards(c.from, c.to, c.maxDelta);
        EXPECT_NEAR(got.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(got.z, c.expected.z, 1e-5f);
    }
}

}  // namespace
