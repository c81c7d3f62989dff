/*
 * Fires shots through RefHolder and follows them through start, flight, hit and expiry, together
 * with the ammunition, sounds, colours and script operations around them. The scene comes from
 * ShootTest, with the game in the menu and the runner standing still, so positions can be worked
 * out by hand. Sounds are read back from the recorded audio events, which loops clear before each
 * case. OnlyShot gives null unless exactly one shot exists, so a test that fires again first
 * destroys the earlier shot and steps a frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Operations.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/outfit/BagSwitcher.h"
#include "game/run/GunFxManager.h"
#include "tests/game/run/ShootFixture.h"

namespace game::testing {

namespace {
constexpr float kEps = 1e-4f;

// Compares axis by axis, so a failure names the coordinate that is off.
void ExpectNear(const engine::Vec3& a, const engine::Vec3& b) {
    EXPECT_NEAR(a.x, b.x, kEps);
    EXPECT_NEAR(a.y, b.y, kEps);
    EXPECT_NEAR(a.z, b.z, kEps);
}
}  // namespace

TEST_F(ShootTest, ShotStartsAtItsOffsetAndFliesAtFiftyPlusTheRunnersSpeedTakenAtStart) {
    // The start offset is (0.5, 0.9, 2), which gives (1.5, 2.9, 32).
    context->shootOrigin->SetPosition(engine::Vec3(1.f, 2.f, 30.f));
    movement->forwardSpeed = 40.f;
    context->passiveShoot();
    Bullet* shot = OnlyShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->gameObject().CompareTag("Bullet"));
    ExpectNear(shot->transform().position(), engine::Vec3(1.5f, 2.9f, 32.f));

    // Twelve steps are 0.1 s. At 50 + 40 = 90 units per second the shot covers 9 units, from z 32
    // to 41.
    Step(12);
    EXPECT_FLOAT_EQ(shot->baseSpeed(), 40.f);
    EXPECT_NEAR(shot->transform().position().z, 32.f + 90.f * 0.1f, 1e-3f);
    // The runner speeding up later does not speed up a shot already flying.
    movement->forwardSpeed = 10.f;
    // Another 0.1 s must again add 9 units, to z 50. Had the shot taken the runner's new speed of
    // 10, it would reach only 47.
    Step(12);
    EXPECT_NEAR(shot->transform().position().z, 32.f + 90.f * 0.2f, 1e-3f);
    EXPECT_NEAR(shot->transform().position().x, 1.5f, kEps);
}

TEST_F(ShootTest, EachShotSpendsABulletAndPlaysTheGunSound) {
    // Two bullets, so that the third call finds none left and takes the empty path.
    info->bullets = 2;
    context->passiveShoot();
    EXPECT_EQ(info->bullets, 1);
    context->passiveShoot();
    EXPECT_EQ(info->bullets, 0);
    EXPECT_EQ(Shots().size(), 2u);
    EXPECT_EQ(SfxCount("normalFx"), 2);
    EXPECT_TRUE(context->firingPoseRoutine().running()) << "every shot raises the firing pose";

    context->passiveShoot();
    EXPECT_EQ(info->bullets, 0) << "never below zero";
    EXPECT_EQ(Shots().size(), 2u) << "no shot without bullets";
    EXPECT_EQ(SfxCount("outOfAmmo"), 1);
    EXPECT_EQ(SfxCount("normalFx"), 2);
}

TEST_F(ShootTest, HoldingFireWithNoBulletsClicksEveryFifthOfASecondAndFiresNothing) {
    manager()->SetGameState(GameState::Playing);
    info->bullets = 0;
    movement->BeginHoldShoot();
    EXPECT_EQ(SfxCount("outOfAmmo"), 1) << "at once";
    // The checks fall at 0.18, 0.22 and 0.42 s of holding, around clicks due at 0, 0.2 and 0.4 s.
    StepSeconds(0.18);
    EXPECT_EQ(SfxCount("outOfAmmo"), 1) << "not before 0.2 s";
    StepSeconds(0.04);
    EXPECT_EQ(SfxCount("outOfAmmo"), 2);
    StepSeconds(0.2);
    EXPECT_EQ(SfxCount("outOfAmmo"), 3);
    movement->EndHoldShoot();
    EXPECT_TRUE(Shots().empty());
}

TEST_F(ShootTest, ShotIsGoneThreeSecondsAfterItWasFiredAndNotBefore) {
    context->passiveShoot();
    // The Ref turns empty when the shot is destroyed, so it can be asked at 2.95 s and again at
    // 3.05 s.
    engine::Ref<Bullet> shot(OnlyShot());
    ASSERT_TRUE(shot);
    StepSeconds(2.95);
    EXPECT_TRUE(shot);
    StepSeconds(0.1);
    EXPECT_FALSE(shot);
}

TEST_F(ShootTest, ShotClearsTheFirstObstacleRootOrSlimeItTouchesAndIgnoresOtherContacts) {
    struct Case {
        const char* tag;
        bool cleared;
        const char* effect;
        const char* sound;
    };
    // Only the tag of the root varies. The last row has no effect or sound, and its null pointers
    // are not read because cleared is false.
    const Case cases[] = {
        {"Obstacle", true, "MagicExplode(Clone)", "bomb2Fx"},
        {"SlimeObstacle", true, "SlimeDead(Clone)", "SlimeDead"},
        {"Untagged", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        audio().ClearEvents();
        const engine::Vec3 start = ShotStart();
        // The tag sits on the root and the trigger volume on its child, so a hit has to be traced
        // from the touched volume up to the root.
        engine::GameObject* target = Obstacle(c.tag, start + engine::Vec3(0.f, 0.f, 5.f));
        context->passiveShoot();
        engine::Ref<Bullet> shot(OnlyShot());
        ASSERT_TRUE(shot);
        // 50 u/s from a standing runner: 5 units take 0.1 s minus the two half sizes.
        StepSeconds(0.02);
        EXPECT_TRUE(target->activeSelf()) << "not touched yet";
        // After 0.02 s the shot has flown 1 unit; after 0.17 s it would be at 8.5, well past the
        // target's centre at 5.
        StepSeconds(0.15);
        // A cleared obstacle is hidden and not destroyed, so target can still be read here and
        // destroyed below.
        EXPECT_EQ(target->activeSelf(), !c.cleared);
        EXPECT_EQ(static_cast<bool>(shot), !c.cleared);
        if (c.cleared) {
            EXPECT_NE(world.Find(c.effect), nullptr);
            EXPECT_EQ(SfxCount(c.sound), 1);
        } else {
            // An ignored contact leaves the shot flying, and it would make OnlyShot return null in
            // the next case.
            engine::Destroy(&shot->gameObject());
        }
        engine::Destroy(target);
        Step();
    }
}

TEST_F(ShootTest, ShotClearsAtMostOneObstacleEvenWhenTwoAreTouchedInOneStep) {
    // Both obstacles share one position, so the shot meets them in the same step.
    const engine::Vec3 ahead = ShotStart() + engine::Vec3(0.f, 0.f, 5.f);
    engine::GameObject* first = Obstacle("Obstacle", ahead);
    engine::GameObject* second = Obstacle("Obstacle", ahead);
    context->passiveShoot();
    StepSeconds(0.3);
    // Two different activeSelf values mean that one is hidden and the other is not.
    EXPECT_NE(first->activeSelf(), second->activeSelf()) << "exactly one of the two is hidden";
    EXPECT_TRUE(Shots().empty());
}

TEST_F(ShootTest, ShotTakesTheShotColourAndInFlightACopyOfTheFlightMaterial) {
    auto* bag = BagSwitcher::Instance();
    ASSERT_NE(bag, nullptr);
    bag->SetBulletColor(603);
    context->passiveShoot();
    auto* ground = OnlyShot()->GetComponent<engine::Renderer>();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->material()->color(), BagSwitcher::BulletColorFor(603));
    EXPECT_NE(ground->material()->name().find("Bullet"), std::string::npos);
    // Removed so that the next OnlyShot finds the flight shot alone.
    engine::Destroy(&OnlyShot()->gameObject());
    Step();

    movement->useWing = true;
    // Remembered before firing, because tinting the shared material instead of a copy would change
    // it for later shots as well.
    const engine::Color flightColour = context->bulletMaterial->color();
    context->passiveShoot();
    auto* flying = OnlyShot()->GetComponent<engine::Renderer>();
    EXPECT_NE(flying->material(), context->bulletMaterial);
    EXPECT_NE(flying->material()->name().find("BulletFlight"), std::string::npos);
    EXPECT_TRUE(flying->material()->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(flying->material()->color(), BagSwitcher::BulletColorFor(603));
    EXPECT_EQ(context->bulletMaterial->color(), flightColour) << "the scene's material is not tinted";
}

TEST_F(ShootTest, GunSoundFollowsTheWornGun) {
    auto* guns = context->gunFxManager.get();
    ASSERT_NE(guns, nullptr);
    struct Case {
        int id;
        const char* clip;
    };
    // Four ids have a sound of their own. Zero, a negative id, the id just past the range and one
    // far outside it fall back to the plain sound.
    const Case cases[] = {{601, "starterFx"}, {602, "fireFx"}, {603, "lasorFx"}, {604, "magicFx"},
                          {0, "normalFx"},    {-1, "normalFx"}, {605, "normalFx"}, {210, "normalFx"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        guns->SelectSound(c.id);
        ASSERT_NE(guns->selectedClip(), nullptr);
        EXPECT_EQ(guns->selectedClip()->name, c.clip);
        audio().ClearEvents();
        context->passiveShoot();
        // Comparing the whole list also proves that the shot played one sound and no other.
        EXPECT_EQ(SfxPlays(), std::vector<std::string>{c.clip});
    }
    guns->SelectSound(603);
    guns->SetEnabled(false);
    guns->SetEnabled(true);
    EXPECT_EQ(guns->selectedClip()->name, "normalFx") << "enabling returns to the plain sound";
}

TEST_F(ShootTest, OperationsFireAndReportShots) {
    std::string error;
    // Fired first, so the dump has one shot in flight.
    ASSERT_TRUE(engine::Operations::Call("RefHolder.passiveShoot", engine::Operations::Json::array(), &error))
        << error;
    ASSERT_TRUE(engine::Operations::Call("GunFxManager.SelectSound", {602}, &error)) << error;
    ASSERT_TRUE(engine::Operations::Call("BagSwitcher.SetBulletColor", {604}, &error)) << error;
    // The refused text must leave the earlier choice in place: the dump still names fireFx, the
    // clip of 602.
    EXPECT_FALSE(engine::Operations::Call("GunFxManager.SelectSound", {"gun"}, &error));
    const auto dump = engine::Operations::Snapshot()["shooting"];
    EXPECT_EQ(dump["bulletsInFlight"], 1);
    EXPECT_EQ(dump["bullets"], info->bullets);
    EXPECT_EQ(dump["selectedClip"], "fireFx");
    EXPECT_NEAR(dump["bulletColor"][2].get<float>(), 0.7960785f, kEps);
}

}  // namespace game::testing
