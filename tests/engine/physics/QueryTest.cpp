/*
 * Checks ray casts and sphere queries against boxes, spheres and capsules: whether something is
 * hit, which object, where, and with what normal. The fixture places unit-sized shapes in separate
 * columns along x and steps the world once; the tests then add shapes of their own or move the
 * existing ones. The static Physics functions are not handed a world, they work on the current
 * one, so the last test can run them with no world at all and expect empty answers. Most checks
 * are tables whose label is traced when a row fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

// Near and Far share the column x = 0. Orb, Ignored and Ground stand at x = 3, 6 and 9, so a ray
// along z meets the shapes of one column only. Tests that add shapes must keep clear of these
// columns or account for them.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.BuildScene("t", [](World&) {});
        // The name has to be registered before GetMask({"Ground"}) can select the box that is put
        // on layer 8 below.
        LayerMask::SetLayerName(8, "Ground");
        Box("Near", Vec3(0, 0, 5), 0);
        Box("Far", Vec3(0, 0, 10), 0);
        auto* s = world.CreateGameObject("Orb");
        s->transform().SetPosition(Vec3(3, 0, 5));
        // A trigger on purpose: both ray casts and sphere queries are expected to report it.
        s->AddComponent<SphereCollider>()->SetIsTrigger(true);
        // Layer 2 is the one GetMask({"Ignore Raycast"}) selects. Rays skip it whatever the mask,
        // while sphere queries find it when the mask asks for it.
        Box("Ignored", Vec3(6, 0, 5), 2);
        Box("Ground", Vec3(9, 0, 5), 8);
        world.Step(0.02);
    }
    // The collider keeps its default size of 1, so each face lies 0.5 from the given position: a
    // box at z = 5 has its near face at 4.5.
    GameObject* Box(const std::string& name, Vec3 pos, int layer) {
        GameObject* go = world.CreateGameObject(name);
        go->SetLayer(layer);
        go->transform().SetPosition(pos);
        go->AddComponent<BoxCollider>();
        return go;
    }
    // A hit without a collider becomes "-", so a wrong result shows up as a failed name comparison
    // instead of a null dereference.
    static std::string Name(const RaycastHit& h) { return h.collider ? h.collider->gameObject().name() : "-"; }

    World world;
};

// One ray and its expected result. The name and distance are read only when hits is true.
struct RayCase {
    const char* label;
    Vec3 origin, dir;
    float maxDistance;
    uint32_t mask;
    bool hits;
    const char* name;
    float distance;
};

// Besides the plain hits, the table fixes the edge rules: a collider containing the origin is
// skipped, so a ray from the centre of Near reports Far at 9.5 - 5 = 4.5, and a zero direction, a
// NaN origin or a negative length gives a miss.
TEST_F(QueryTest, RaycastTable) {
    const uint32_t all = LayerMask::kEverything;
    const float inf = std::numeric_limits<float>::infinity();
    const RayCase cases[] = {
        {"nearest of two", Vec3(0), Vec3(0, 0, 1), 100.f, LayerMask::kDefaultRaycastLayers, true, "Near", 4.5f},
        {"unnormalised direction", Vec3(0), Vec3(0, 0, 7), 100.f, LayerMask::kDefaultRaycastLayers, true, "Near", 4.5f},
        {"stops short of maxDistance", Vec3(0), Vec3(0, 0, 1), 4.4f, LayerMask::kDefaultRaycastLayers, false, "", 0},
        {"infinite maxDistance", Vec3(0), Vec3(0, 0, 1), inf, LayerMask::kDefaultRaycastLayers, true, "Near", 4.5f},
        {"trigger is hit", Vec3(3, 0, 0), Vec3(0, 0, 1), 100.f, LayerMask::kDefaultRaycastLayers, true, "Orb", 4.5f},
        {"origin inside is skipped", Vec3(0, 0, 5), Vec3(0, 0, 1), 100.f, LayerMask::kDefaultRaycastLayers, true, "Far",
         4.5f},
        {"origin inside trigger is skipped", Vec3(3, 0, 5), Vec3(0, 0, 1), 100.f, all, false, "", 0},
        {"Ignore Raycast even when masked in", Vec3(6, 0, 0), Vec3(0, 0, 1), 100.f, all, false, "", 0},
        {"layer masked out", Vec3(9, 0, 0), Vec3(0, 0, 1), 100.f, LayerMask::GetMask({"Default"}), false, "", 0},
        {"layer masked in", Vec3(9, 0, 0), Vec3(0, 0, 1), 100.f, LayerMask::GetMask({"Ground"}), true, "Ground", 4.5f},
        {"pointing away", Vec3(0), Vec3(0, 0, -1), 100.f, all, false, "", 0},
        {"zero direction", Vec3(0), Vec3(0), 100.f, all, false, "", 0},
        {"NaN origin", Vec3(std::nanf("")), Vec3(0, 0, 1), 100.f, all, false, "", 0},
        {"negative maxDistance", Vec3(0), Vec3(0, 0, 1), -1.f, all, false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RaycastHit hit;
        bool got = Physics::Raycast(c.origin, c.dir, c.maxDistance, &hit, c.mask);
        ASSERT_EQ(got, c.hits);
        // Nothing to compare after a miss, and normalising the zero direction of one row below
        // would give NaN.
        if (!got) continue;
        EXPECT_EQ(Name(hit), c.name);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // Distance is in world units whatever the length of dir: with (0, 0, 7) the point is still
        // at z = 4.5, not 31.5.
        Vec3 expectPoint = c.origin + glm::normalize(c.dir) * c.distance;
        EXPECT_NEAR(glm::length(hit.point - expectPoint), 0.f, 1e-3f);
        // The rows that hit travel along +z onto a surface facing the origin, so one expected
        // normal serves them all.
        EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    }
    EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 100.f));  // no hit record wanted
}

// There is no Step in this test: a moved transform, a new collider, a new size and a disabled
// collider must each be visible to the very next query.
TEST_F(QueryTest, QueriesSeePosesSetSinceTheLastStep) {
    world.Find("Near")->transform().SetPosition(Vec3(0, 0, 3));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 100.f, &hit));
    // The box is now centred at z = 3, so its face is at 3 - 0.5 = 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);

    auto* pad = world.CreateGameObject("Pad");
    pad->transform().SetPosition(Vec3(0, 0, 1));
    auto* box = pad->AddComponent<BoxCollider>();
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 100.f, &hit));
    EXPECT_EQ(Name(hit), "Pad");
    // A depth of 0.2 moves the near face from 0.5 to 1 - 0.1 = 0.9.
    box->SetSize(Vec3(1, 1, 0.2f));
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 100.f, &hit));
    EXPECT_NEAR(hit.distance, 0.9f, 1e-3f);
    // With the pad switched off the ray passes through it to the box behind.
    box->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 100.f, &hit));
    EXPECT_EQ(Name(hit), "Near");
}

TEST_F(QueryTest, RaycastHitsSphereAndCapsuleSurfaces) {
    auto* pole = world.CreateGameObject("Pole");
    pole->transform().SetPosition(Vec3(-5, 0, 0));
    auto* cap = pole->AddComponent<CapsuleCollider>();
    cap->SetRadius(0.5f);
    // Height includes both caps: the tips are at y = +-2 and the straight part ends at +-(2 - 0.5)
    // = +-1.5.
    cap->SetHeight(4.f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(-5, 10, 0), Vec3(0, -1, 0), 20.f, &hit));
    EXPECT_NEAR(hit.point.y, 2.f, 1e-3f);  // top of the cap
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
    // At y = 1.5 the capsule still has its full radius, so the side is met at x = -5 - 0.5 = -5.5.
    ASSERT_TRUE(Physics::Raycast(Vec3(-8, 1.5f, 0), Vec3(1, 0, 0), 20.f, &hit));
    EXPECT_NEAR(hit.point.x, -5.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(Vec3(3, 5, 5), Vec3(0, -1, 0), 20.f, &hit));
    EXPECT_EQ(Name(hit), "Orb");
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
}

// Unlike RayCase this holds the exact point and normal; the expected distance is derived from
// point and origin.
struct ExactRayCase {
    const char* label;
    Vec3 origin, dir;
    const char* name;
    Vec3 point, normal;
};

// Shapes far from the fixture's, each on its own x; the track is 40 x 1 x 400 with its top at y = 0.5.
TEST_F(QueryTest, RaycastHitPointsAreExact) {
    // Adds no collider, so each shape below picks its own type and size.
    auto make = [&](const char* name, Vec3 pos) {
        GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(pos);
        return go;
    };
    // Centred at z = 200, so the track covers x 80..120 and z 0..400. A long box like this shows
    // up precision loss that a unit box would hide.
    make("Track", Vec3(100, 0, 200))->AddComponent<BoxCollider>()->SetSize(Vec3(40, 1, 400));
    make("Tilted", Vec3(200, 0, 0))->AddComponent<BoxCollider>();
    world.Find("Tilted")->transform().SetEulerAngles(Vec3(0, 0, 45));
    GameObject* scaled = make("Scaled", Vec3(300, 0, 0));
    scaled->AddComponent<BoxCollider>();
    scaled->transform().SetLocalScale(Vec3(2, 3, 4));
    scaled->transform().SetEulerAngles(Vec3(0, 90, 0));  // world half extents x 2, y 1.5, z 1
    GameObject* ball = make("Ball", Vec3(400, 0, 0));
    // A sphere stays a sphere under uneven scale: the largest factor counts, 0.5 * 2 = 1.
    ball->AddComponent<SphereCollider>();
    ball->transform().SetLocalScale(Vec3(1, 2, 1));  // radius 1
    auto* pill = make("Pill", Vec3(500, 0, 0))->AddComponent<CapsuleCollider>();
    pill->SetRadius(0.5f);
    pill->SetHeight(4.f);  // end spheres at y = +-1.5
    GameObject* lying = make("Lying", Vec3(600, 0, 0));
    auto* lyingCap = lying->AddComponent<CapsuleCollider>();
    lyingCap->SetRadius(0.5f);
    lyingCap->SetHeight(2.f);
    // The Y scale stretches the height to 2 * 2 = 4 while the radius stays 0.5. After the turn the
    // tips are at x = 600 +- 2, which is where the last row expects its hit.
    lying->transform().SetLocalScale(Vec3(1, 2, 1));  // height 4, ends at x = +-1.5
    lying->transform().SetEulerAngles(Vec3(0, 0, 90));

    // Serves twice: the distance from the centre of a unit box to its edge when turned by 45
    // degrees, and each component of a unit normal at that angle.
    const float s = std::sqrt(0.5f);
    const Vec3 down(0, -1, 0);
    // Expected values come from the geometry. For the cap hit at 0.3 off the axis, the height
    // above the cap centre is sqrt(0.25 - 0.09) = 0.4, so y = 1.5 + 0.4 = 1.9 and the normal is
    // (0.3, 0.4) / 0.5 = (0.6, 0.8). For the ball at y = 0.5, z is -sqrt(1 - 0.25) = -0.866.
    const ExactRayCase cases[] = {
        {"track from 0.1 above", Vec3(100, 0.6f, 200), down, "Track", Vec3(100, 0.5f, 200), Vec3(0, 1, 0)},
        {"track from 10 above", Vec3(110, 10.5f, 350), down, "Track", Vec3(110, 0.5f, 350), Vec3(0, 1, 0)},
        {"track near its far corner", Vec3(119.9f, 10, 399.9f), down, "Track", Vec3(119.9f, 0.5f, 399.9f), Vec3(0, 1, 0)},
        {"track at a slant", Vec3(100, 1.5f, 10), Vec3(1, -1, 0), "Track", Vec3(101, 0.5f, 10), Vec3(0, 1, 0)},
        {"track side", Vec3(70, 0, 50), Vec3(1, 0, 0), "Track", Vec3(80, 0, 50), Vec3(-1, 0, 0)},
        {"rotated box face", Vec3(200.2f, 5, 0), down, "Tilted", Vec3(200.2f, s - 0.2f, 0), Vec3(s, s, 0)},
        {"rotated box other face", Vec3(199.8f, 5, 0), down, "Tilted", Vec3(199.8f, s - 0.2f, 0), Vec3(-s, s, 0)},
        {"scaled box top", Vec3(301.9f, 10, 0.9f), down, "Scaled", Vec3(301.9f, 1.5f, 0.9f), Vec3(0, 1, 0)},
        {"scaled box side in its own frame", Vec3(310, 0, 0), Vec3(-1, 0, 0), "Scaled", Vec3(302, 0, 0), Vec3(1, 0, 0)},
        {"sphere off centre", Vec3(400, 0.5f, -10), Vec3(0, 0, 1), "Ball", Vec3(400, 0.5f, -0.8660254f),
         Vec3(0, 0.5f, -0.8660254f)},
        {"capsule side", Vec3(500, 1, -10), Vec3(0, 0, 1), "Pill", Vec3(500, 1, -0.5f), Vec3(0, 0, -1)},
        {"capsule cap off axis", Vec3(500.3f, 10, 0), down, "Pill", Vec3(500.3f, 1.9f, 0), Vec3(0.6f, 0.8f, 0)},
        {"capsule cap from below", Vec3(500, -10, 0.4f), Vec3(0, 1, 0), "Pill", Vec3(500, -1.8f, 0.4f),
         Vec3(0, -0.6f, 0.8f)},
        {"capsule along the ray, into the cap", Vec3(500, -10, 0), Vec3(0, 1, 0), "Pill", Vec3(500, -2, 0),
         Vec3(0, -1, 0)},
        {"rotated scaled capsule side", Vec3(601, 10, 0), down, "Lying", Vec3(601, 0.5f, 0), Vec3(0, 1, 0)},
        {"rotated scaled capsule cap", Vec3(610, 0, 0), Vec3(-1, 0, 0), "Lying", Vec3(602, 0, 0), Vec3(1, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, c.dir, 20.f, &hit));
        EXPECT_EQ(Name(hit), c.name);
        // Tight on purpose: near x = 400 neighbouring floats are about 3e-5 apart, so 1e-4 allows
        // only a few steps of rounding.
        EXPECT_NEAR(hit.point.x, c.point.x, 1e-4f);
        EXPECT_NEAR(hit.point.y, c.point.y, 1e-4f);
        EXPECT_NEAR(hit.point.z, c.point.z, 1e-4f);
        // For the slanted ray this is sqrt(2), the true length, although its direction is not
        // normalised.
        EXPECT_NEAR(hit.distance, glm::length(c.point - c.origin), 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.f, 1e-4f);
    }
    // Grazing past the capsule's cap and stopping 0.01 short of the track both miss.
    EXPECT_FALSE(Physics::Raycast(Vec3(500.51f, 10, 0), down, 20.f));
    EXPECT_FALSE(Physics::Raycast(Vec3(100, 0.6f, 200), down, 0.09f));
    // Sphere checks against the track are exact too.
    EXPECT_TRUE(Physics::CheckSphere(Vec3(100, 0.6f, 200), 0.2f));
    // The gap to the top is 0.8 - 0.5 = 0.3, more than the radius; from y = 0.6 it was 0.1.
    EXPECT_FALSE(Physics::CheckSphere(Vec3(100, 0.8f, 200), 0.2f));
}

// An empty found list means that CheckSphere must return false as well.
struct SphereCase {
    const char* label;
    Vec3 center;
    float radius;
    uint32_t mask;
    std::vector<std::string> found;  // sorted
};

TEST_F(QueryTest, CheckAndOverlapSphereTable) {
    auto* turned = Box("Turned", Vec3(0, 0, -10), 0);
    turned->transform().SetEulerAngles(Vec3(0, 45, 0));  // corner reaches x = 0.707
    const uint32_t def = LayerMask::kDefaultRaycastLayers;
    // The turned box separates the real shape from its bounds. At an offset of (0.65, 0.65) the
    // point is 0.919 from the centre along a face normal, well past the face at 0.5, though the
    // bounds reach 0.707 on both axes. At x = 0.75 the corner is only 0.043 away, within the
    // radius 0.05.
    const SphereCase cases[] = {
        {"touching a face", Vec3(0, 0, 3.6f), 1.f, def, {"Near"}},
        {"just short of a face", Vec3(0, 0, 3.4f), 1.f, def, {}},
        {"trigger counts", Vec3(3, 0, 5), 0.1f, def, {"Orb"}},
        {"two at once", Vec3(1.5f, 0, 5), 1.2f, def, {"Near", "Orb"}},
        {"Ignore Raycast off the default mask", Vec3(6, 0, 5), 0.1f, def, {}},
        {"Ignore Raycast when asked for", Vec3(6, 0, 5), 0.1f, LayerMask::GetMask({"Ignore Raycast"}), {"Ignored"}},
        {"other layer masked out", Vec3(9, 0, 5), 0.1f, LayerMask::GetMask({"Default"}), {}},
        {"inside the bounds box but off the turned box", Vec3(0.65f, 0, -9.35f), 0.05f, def, {}},
        {"at the turned box's corner", Vec3(0.75f, 0, -10), 0.05f, def, {"Turned"}},
        {"NaN radius", Vec3(0, 0, 5), std::nanf(""), def, {}},
    };
    std::vector<Collider*> reused;
    // More room than any row needs, so the vector has no reason to reallocate; the pointer taken
    // next lets the end of the test prove that it did not.
    reused.reserve(16);
    const Collider* const* storage = reused.data();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Physics::CheckSphere(c.center, c.radius, c.mask), !c.found.empty());
        std::vector<std::string> names;
        for (Collider* col : Physics::OverlapSphere(c.center, c.radius, c.mask)) names.push_back(col->gameObject().name());
        // Sorted because the order of the overlaps is not part of what is tested.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.found);
        // This overload fills the caller's vector and returns the count. The size check after it
        // shows that results of earlier rows do not pile up.
        EXPECT_EQ(Physics::OverlapSphere(c.center, c.radius, reused, c.mask), c.found.size());
        EXPECT_EQ(reused.size(), c.found.size());
    }
    EXPECT_EQ(reused.data(), storage);
}

// Does not use the fixture, whose World member would become the current world.
TEST(PhysicsWithoutWorld, QueriesFindNothing) {
    ASSERT_EQ(World::currentOrNull(), nullptr);
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 10.f));
    EXPECT_FALSE(Physics::CheckSphere(Vec3(0), 1.f));
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0), 1.f).empty());
}

}  // namespace
