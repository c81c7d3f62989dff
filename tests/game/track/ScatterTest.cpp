// The obstacle scatter: count, placement around the centre, and once only on
// a recycled object.
#include "game/track/HardObstacle.h"
#include "tests/game/track/PoolFixture.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vec3;

class ScatterTest : public PoolTest {
protected:
    // Builds the scene around one piece that carries the scatter. The fields are filled inside the
    // build, before the first Step, because that is when the copies are made. The returned pointer
    // belongs to the world.
    HardObstacle* Scatter(int count, bool startHidden = false) {
        HardObstacle* scatter = nullptr;
        Build([&](engine::World& w) {
            GameObject* piece = w.CreateGameObject("Piece");
            piece->transform().SetPosition(Vec3(0.f, 0.f, 100.f));
            // The turn makes the later checks mean something: the centre moves to about (2.5, 1,
            // 104.33), while the offsets and the copies themselves must stay on the world axes.
            piece->transform().SetRotation(glm::angleAxis(glm::radians(30.f), Vec3(0, 1, 0)));
            GameObject* centre = w.CreateGameObject("Centre", &piece->transform());
            centre->transform().SetLocalPosition(Vec3(0.f, 1.f, 5.f));
            scatter = piece->AddComponent<HardObstacle>();
            scatter->centerPoint = &centre->transform();
            scatter->obstacles = {PoolTemplate("Rock", 1), PoolTemplate("Log", 1)};
            scatter->numberToSpawn = count;
            if (startHidden) piece->SetActive(false);
        });
        return scatter;
    }
    // The copies are children of the piece, next to the centre point, so the centre is left out by
    // name.
    static std::vector<GameObject*> Copies(const HardObstacle& s) {
        std::vector<GameObject*> out;
        for (engine::Transform* child : s.transform().children())
            if (child->gameObject().name() != "Centre") out.push_back(&child->gameObject());
        return out;
    }
};

TEST_F(ScatterTest, DefaultCopiesLieWithinTheRangesAroundTheCentreUnrotated) {
    // dx, dz, template for each copy.
    engine::Random::Script({1.0, 0.0, 0.0, 0.25, 0.5, 0.9});
    // The first copy draws 1.0 and 0.0, which give +10 and -10 in a range of -10 to 10, and 0.0
    // picks the first template. The second draws 0.25 for -5, 0.5 for 0, and 0.9 of two templates
    // picks index 1.
    HardObstacle* scatter = Scatter(2);
    const Vec3 c = scatter->centerPoint->position();
    Step();
    const auto copies = Copies(*scatter);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->name(), "Rock(Clone)");
    EXPECT_EQ(copies[1]->name(), "Log(Clone)");
    const Vec3 offsets[] = {Vec3(10.f, 0.5f, -10.f), Vec3(-5.f, 0.5f, 0.f)};
    for (size_t i = 0; i < 2; ++i) {
        const Vec3 p = copies[i]->transform().position();
        EXPECT_NEAR(p.x, c.x + offsets[i].x, 1e-3f);
        EXPECT_NEAR(p.y, c.y + offsets[i].y, 1e-3f);
        EXPECT_NEAR(p.z, c.z + offsets[i].z, 1e-3f);
        // A quaternion and its negative are the same rotation, so the dot product is taken without
        // its sign. A copy that took on the piece's 30 degrees would give about 0.97.
        EXPECT_NEAR(std::fabs(glm::dot(copies[i]->transform().rotation(), engine::QuatIdentity())), 1.f, 1e-5f);
    }
}

TEST_F(ScatterTest, ZeroCopiesPlacesNothing) {
    HardObstacle* scatter = Scatter(0);
    Step(2);
    EXPECT_TRUE(Copies(*scatter).empty());
}

TEST_F(ScatterTest, ARecycledObjectScattersOnceAtItsFirstShowingAndCarriesTheCopies) {
    HardObstacle* scatter = Scatter(3, true);
    Step(2);
    EXPECT_TRUE(Copies(*scatter).empty()) << "not while hidden";
    GameObject& piece = scatter->gameObject();
    piece.SetActive(true);
    Step();
    const auto copies = Copies(*scatter);
    ASSERT_EQ(copies.size(), 3u);
    const Vec3 before = copies[0]->transform().position();
    // Each lap hides the piece, moves it 200 on and shows it again, as recycling does. The copies
    // are its children, so they move along, 400 in all, and a second scatter would raise the count
    // above three.
    for (int lap = 0; lap < 2; ++lap) {
        piece.SetActive(false);
        piece.transform().SetPosition(piece.transform().position() + Vec3(0.f, 0.f, 200.f));
        piece.SetActive(true);
        Step();
    }
    EXPECT_EQ(Copies(*scatter).size(), 3u);
    EXPECT_NEAR(copies[0]->transform().position().z, before.z + 400.f, 1e-3f);
}

}  // namespace
}  // namespace game::testing
