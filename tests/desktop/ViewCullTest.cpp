// The renderer's culling against the bent world, without a GL context.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/sdl/ViewCull.h"

namespace engine {
namespace {

TEST(ViewCull, KeepsWhatTheBentViewShowsAndDropsTheRest) {
    // Camera at the origin looking along +z, 60 degrees vertical, 16:9.
    const Mat4 proj = glm::perspective(glm::radians(60.f), 16.f / 9.f, 0.3f, 1000.f);
    const Mat4 view = glm::lookAt(Vec3(0.f), Vec3(0.f, 0.f, 1.f), Vec3(0.f, 1.f, 0.f));
    // A point shifts by side * dz^2 in x and by back * dz^2 in y, where dz is its z distance from
    // the camera; farDistance is the fog's end.
    struct Case {
        const char* what;
        Vec3 centre;
        float side, back, farDistance;
        bool visible;
    };
    // At z = 100 the view reaches about 57.7 up and 102.6 to each side. The box at y = 80 is
    // therefore out until -0.005 * 100^2 = -50 brings it to 30, and the box at x = -120 until
    // 0.015 * 100^2 = 150 brings it to 30.
    const Case cases[] = {
        {"ahead", {0.f, 0.f, 20.f}, 0.f, 0.f, 1000.f, true},
        {"behind", {0.f, 0.f, -20.f}, 0.f, 0.f, 1000.f, false},
        {"beside the view", {80.f, 0.f, 20.f}, 0.f, 0.f, 1000.f, false},
        {"above the view", {0.f, 80.f, 100.f}, 0.f, 0.f, 1000.f, false},
        {"above, bent down into the view", {0.f, 80.f, 100.f}, 0.f, -0.005f, 1000.f, true},
        {"ahead, bent down out of the view", {0.f, 0.f, 100.f}, 0.f, -0.02f, 1000.f, false},
        {"beside, bent sideways into the view", {-120.f, 0.f, 100.f}, 0.015f, 0.f, 1000.f, true},
        {"past the fog's end", {0.f, 0.f, 120.f}, 0.f, 0.f, 100.f, false},
        {"reaching back inside the fog's end", {0.f, 0.f, 101.f}, 0.f, 0.f, 100.f, true},
        {"around the camera", {0.f, 0.f, 0.f}, 0.f, 0.f, 1000.f, true},
    };
    for (const Case& c : cases) {
        const ViewCull cull(proj * view, Vec3(0.f), c.side, c.back, c.farDistance);
        // Vec3(4) is the full size, so a box reaches 2 from its centre: the one at z = 101 starts
        // at 99, just inside the end of 100.
        EXPECT_EQ(cull.Visible(Bounds(c.centre, Vec3(4.f))), c.visible) << c.what;
    }
}

TEST(ViewCull, TheBentBoxCoversEveryShiftedCorner) {
    const ViewCull cull(Mat4(1.f), Vec3(0.f, 0.f, 10.f), 0.01f, -0.02f, 1000.f);
    // z from 5 to 25: dz from -5 to 15, so dz^2 from 0 (the camera's z is inside) to 225.
    const Bounds bent = cull.Bent(Bounds(Vec3(0.f, 0.f, 15.f), Vec3(2.f, 2.f, 20.f)));
    // The smallest shift is 0, at the camera's z and not at an end of the box: the ends alone,
    // with dz^2 of 25 and 225, would give -1 + 0.25 = -0.75.
    EXPECT_NEAR(bent.min().x, -1.f, 1e-4f);
    EXPECT_NEAR(bent.max().x, 1.f + 2.25f, 1e-4f);
    EXPECT_NEAR(bent.min().y, -1.f - 4.5f, 1e-4f);
    EXPECT_NEAR(bent.max().y, 1.f, 1e-4f);
    EXPECT_NEAR(bent.min().z, 5.f, 1e-4f);
    EXPECT_NEAR(bent.max().z, 25.f, 1e-4f);
}

}  // namespace
}  // namespace engine
