// The seven power-ups and their uses: each use's steps in order with its
// run-record counter and countdown, the ammunition table as a pickup and as
// the tnt-slot skill, the star and wing durations by skill level, the magnet
// countdown restarted by a second pickup, the heart at full lives, the
// contact rule, and the spin of a pickup.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "game/pickups/CollectableRotate.h"
#include "game/pickups/RotateHandle.h"
#include "game/run/FollowCamera.h"
#include "game/ui/UIManager.h"
#include "tests/game/pickups/PickupsFixture.h"

namespace game::testing {
namespace {

using RecordCounter = int FinishTrigger::*;

// Runs the power-ups on the shared pickups fixture and checks what each leaves in the run record,
// the player, the sounds and the countdown strip. A test fetches an item, triggers it through its
// use operation, through Collect or through a trigger contact, and reads the result at once; the
// timed tests then step the simulated clock to just before and just after the expected end. The
// magnet flag is static and outlives a test's world, so teardown clears it. Counters are compared
// with values read beforehand wherever several uses share one world.
class PowerUpsTest : public PickupsTest {
protected:
    // The first test ends with the magnet still on. Without this reset the static flag would stay
    // set for the next test in the same process.
    void TearDown() override {
        CollectableRotate::MagnetEnable = false;
        PickupsTest::TearDown();
    }
    // Adding the counters lets one comparison cover them all: if a use raised a second counter
    // besides its own, the sum would grow by 2 instead of 1.
    int UseCounters() const {
        return record->starUsed + record->magnetUsed + record->bootsUsed + record->tntUsed + record->wingsUsed +
               record->heartPickUp;
    }
};

// No time is stepped between the rows, so every effect has to be in place when the call returns,
// and effects of earlier rows are still running while later ones are tried.
TEST_F(PowerUpsTest, EachUseRunsItsStepsInOrderCountsItselfAndShowsItsCountdown) {
    struct Case {
        const char* use;
        std::function<void()> run;
        std::vector<std::string> clips;  // in order
        // A pointer to a member, so that one loop can read a different counter of the record for
        // each row.
        RecordCounter counter;              // null: counts nothing
        const char* effect;              // null: no countdown
        const char* firstText;
        // Evaluated straight after the use. Rows with no further state to look at return true.
        std::function<bool()> applied;
    };
    // Read before any use, because the boots row expects exactly 2.5 on top of the untouched jump
    // height.
    const float jump = movement->jumpHeight;
    const Case cases[] = {
        {"star", [&] { Item<ImmortalStarItem>()->useImmortal(); }, {"immortalFx", "tovik_pickupStar"},
         &FinishTrigger::starUsed, "Immortal", "5s",
         [&] { return RefHolder::isImmortal && movement->forwardSpeed == 60.f; }},
        {"magnet", [&] { Item<MagnetManager>()->Collect(); }, {"magnetFx", "tovik_pickupMagnet"},
         &FinishTrigger::magnetUsed, "Magnet", "10s", [&] { return CollectableRotate::MagnetEnable; }},
        {"boots", [&] { Item<SuperJumpItem>()->Collect(); }, {"superJump", "tovik_pickupBoot"},
         &FinishTrigger::bootsUsed, "SuperJump", "10s",
         [&] { return movement->isSuperJump && movement->jumpHeight == jump + 2.5f; }},
        {"tnt", [&] { Item<TNTItem>()->useTNT(); }, {"bombFx", "tovik_pickupBomb"}, &FinishTrigger::tntUsed, "TNT",
         "3s", [] { return true; }},
        {"wings", [&] { Item<WingItem>()->useWing(); }, {"tovik_pickupFly", "wingsFx"}, &FinishTrigger::wingsUsed,
         "Wing", "10s", [&] { return movement->useWing && context->wingRoutine().running(); }},
        {"heart", [&] { Item<HeartPickup>()->useHeart(); }, {"heartPickFx", "tovik_pickupHeart"},
         &FinishTrigger::heartPickUp, nullptr, "", [] { return true; }},
        {"ammunition", [&] { Item<BulletItem>()->useAmmo(); }, {"Reload", "tovik_pickupBullet"}, nullptr, nullptr,
         "", [] { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        const int before = UseCounters();
        // A null member pointer must not be applied to the record, hence the fallback to 0 for the
        // row without a counter.
        const int counted = c.counter ? record->*c.counter : 0;
        MarkSounds();
        c.run();
        // Comparing whole vectors fixes the order and the number of clips. The mark just before
        // the use keeps clips of earlier rows out.
        EXPECT_EQ(ClipsSinceMark(), c.clips);
        if (c.counter) {
            EXPECT_EQ(record->*c.counter, counted + 1);
        }
        // The expected growth is 1 for a row with a counter and 0 for ammunition, which must leave
        // the sum alone.
        EXPECT_EQ(UseCounters(), before + (c.counter ? 1 : 0)) << "no other counter moves";
        if (c.effect) {
            EXPECT_EQ(Counter(c.effect), c.firstText);
        }
        EXPECT_TRUE(c.applied());
    }
}

TEST_F(PowerUpsTest, AmmunitionGivesFiftyAsAPickupAndAHundredAsTheTntSlotSkillCappedAtTheMaximum) {
    struct Case {
        int bullets, maxBullets;
        bool asSkill;
        int after;
    };
    // A pickup adds 50 and the skill 100, then the maximum cuts the sum: 30 + 50 = 80, 100 + 50 =
    // 150 becomes 120, 30 + 100 = 130 becomes 120, 10 + 100 = 110, and a full 20/20 stays at 20.
    const Case cases[] = {{30, 120, false, 80}, {100, 120, false, 120}, {30, 120, true, 120},
                          {10, 200, true, 110},  {20, 20, false, 20}};
    UIManager* ui = UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bullets << "/" << c.maxBullets << (c.asSkill ? " skill" : " pickup"));
        info->bullets = c.bullets;
        info->maxBullets = c.maxBullets;
        // One unit is put back for each row, so the skill has stock to spend and a pickup can be
        // seen to leave it at 1.
        profile->tntAmount = 1;
        if (c.asSkill) skills->skillTNT();
        else Item<BulletItem>()->Collect();
        EXPECT_EQ(info->bullets, c.after);
        EXPECT_EQ(ui->BulletText->text(), std::to_string(c.after) + "/" + std::to_string(c.maxBullets));
        EXPECT_EQ(profile->tntAmount, c.asSkill ? 0 : 1) << "only the skill spends the stock";
        EXPECT_EQ(record->tntUsed, 0) << "the ammunition slot counts no TNT";
    }
}

TEST_F(PowerUpsTest, StarAndWingDurationsFollowTheirSkillLevels) {
    struct Case {
        int level;
        float star, wing;
        const char* starText;
        const char* wingText;
    };
    // The star gains 0.25 s per level on 5 s and the wings 0.5 s per level on 10 s. Level 3 gives
    // 5.75 s and 11.5 s, and since the texts round up it shows the same "6s" and "12s" as level 4.
    for (const Case c : {Case{0, 5.f, 10.f, "5s", "10s"}, Case{4, 6.f, 12.f, "6s", "12s"},
                         Case{3, 5.75f, 11.5f, "6s", "12s"}}) {
        SCOPED_TRACE(c.level);
        profile->skill_star = profile->skill_wings = c.level;
        auto* star = Item<ImmortalStarItem>();
        star->useImmortal();
        EXPECT_FLOAT_EQ(star->immortalDuration, c.star);
        EXPECT_EQ(Counter("Immortal"), c.starText);
        // Stops 0.05 s before the end; the 0.1 s step further down lands 0.05 s after it, so the
        // end is pinned to a tenth of a second.
        StepSeconds(c.star - 0.05);
        EXPECT_TRUE(RefHolder::isImmortal);
        StepSeconds(0.1);
        EXPECT_FALSE(RefHolder::isImmortal);

        auto* wings = Item<WingItem>();
        // The height before take-off, which the landing at the end of the row must restore
        // exactly.
        const float start = context->thePlayer->transform().position().y;
        wings->useWing();
        EXPECT_FLOAT_EQ(wings->duration, c.wing);
        EXPECT_EQ(Counter("Wing"), c.wingText);
        // Level flight at the wing's height lasts the duration after a rise of a quarter of it.
        StepSeconds(c.wing / 4.f + 0.05);
        EXPECT_FLOAT_EQ(context->thePlayer->transform().position().y, wings->targetY);
        // Counted from the use, this reaches 1.25 times the duration less 0.05 s. For 10 s that is
        // 12.45 s, just short of the 12.5 s at which rise and level flight are over.
        StepSeconds(c.wing - 0.1);
        EXPECT_FLOAT_EQ(context->thePlayer->transform().position().y, wings->targetY);
        StepSeconds(0.1);
        EXPECT_LT(context->thePlayer->transform().position().y, wings->targetY) << "the descent has begun";
        // Leaves room for the whole descent, 5 s at level 0, so the next row takes off from the
        // ground again.
        StepSeconds(c.wing / 4.f + 2.5);
        EXPECT_FALSE(movement->useWing);
        EXPECT_FLOAT_EQ(context->thePlayer->transform().position().y, start);
    }
}

TEST_F(PowerUpsTest, WingsSwitchOffTheCapsuleAndSetTheFlightCameraUnlessInFirstPerson) {
    auto* wings = Item<WingItem>();
    FollowCamera* follow = wings->cameraFollow.get();
    ASSERT_NE(follow, nullptr);
    auto* capsule = context->thePlayer->GetComponentInChildren<engine::CapsuleCollider>(true);
    for (bool firstPerson : {false, true}) {
        SCOPED_TRACE(firstPerson);
        follow->isFirstPerson = firstPerson;
        // A start value different from the flight value of 10, so that a change, or its absence in
        // first person, can be seen.
        follow->smoothSpeed = 3.f;
        wings->useWing();
        EXPECT_FALSE(capsule->enabled()) << "off until the wing routine turns it on";
        EXPECT_FLOAT_EQ(follow->smoothSpeed, firstPerson ? 3.f : 10.f);
        // The capsule must be back within 0.6 s. The second pass then calls the wings again
        // without waiting for a landing.
        StepSeconds(0.6);
        EXPECT_TRUE(capsule->enabled());
    }
}

// The first countdown would end at 10 s. The second starts at 6 s and so ends at 16 s; the checks
// at 15.9 s and 16.1 s enclose that moment.
TEST_F(PowerUpsTest, SecondMagnetOfTheSamePickupRestartsItsTenSeconds) {
    auto* magnet = Item<MagnetManager>();
    magnet->gameObject().SetActive(true);
    magnet->Collect();
    EXPECT_FALSE(magnet->gameObject().activeSelf());
    StepSeconds(6.0);
    // Collect hides the object, so it is shown again to let the very same pickup be collected
    // twice.
    magnet->gameObject().SetActive(true);
    magnet->Collect();
    StepSeconds(9.9);
    EXPECT_TRUE(CollectableRotate::MagnetEnable) << "the first countdown was stopped";
    EXPECT_EQ(Counter("Magnet"), "1s");
    StepSeconds(0.2);
    EXPECT_FALSE(CollectableRotate::MagnetEnable);
    EXPECT_EQ(Counter("Magnet"), "");
    EXPECT_EQ(record->magnetUsed, 2);
}

TEST_F(PowerUpsTest, HeartHealsUpToTheMaximumAndCountsEvenAtFullLives) {
    struct Case {
        int life, maxLife, lifeValue, after;
    };
    // The sum is cut at the maximum: 2 + 1 = 3, 5 + 1 stays 5, and 4 + 3 = 7 becomes 5.
    for (const Case c : {Case{2, 5, 1, 3}, Case{5, 5, 1, 5}, Case{4, 5, 3, 5}}) {
        SCOPED_TRACE(::testing::Message() << c.life << "/" << c.maxLife << " +" << c.lifeValue);
        info->maxLife = c.maxLife;
        info->life = c.life;
        auto* heart = Item<HeartPickup>();
        heart->lifeValue = c.lifeValue;
        const int counted = record->heartPickUp;
        MarkSounds();
        heart->useHeart();
        EXPECT_EQ(info->life, c.after);
        EXPECT_EQ(record->heartPickUp, counted + 1);
        EXPECT_EQ(ClipsSinceMark(), (std::vector<std::string>{"heartPickFx", "tovik_pickupHeart"}));
        // The effect is looked up by its instance name directly below the player's model, which
        // also proves what it is attached to.
        engine::Transform* heal = context->playerModel->transform().Find("HeartHeal(Clone)");
        ASSERT_NE(heal, nullptr) << "the healing effect rides on the model";
    }
}

TEST_F(PowerUpsTest, OnlyTheRunnersColliderPicksUpAndThePickupHides) {
    auto* star = Item<ImmortalStarItem>();
    star->gameObject().SetActive(true);
    engine::GameObject* other = world.CreateGameObject("Stone");
    auto* stone = other->AddComponent<engine::SphereCollider>();
    // The handler is called directly, so neither an overlap nor a physics step is needed. A
    // foreign collider must leave the pickup visible and uncounted.
    star->OnTriggerEnter(*stone);
    EXPECT_TRUE(star->gameObject().activeSelf());
    EXPECT_EQ(record->starUsed, 0);
    star->OnTriggerEnter(*context->thePlayer->GetComponentInChildren<engine::CapsuleCollider>(true));
    EXPECT_FALSE(star->gameObject().activeSelf());
    EXPECT_EQ(record->starUsed, 1);
}

TEST_F(PowerUpsTest, RotateHandleTurnsAboutItsOwnAxisAtItsSpeed) {
    engine::GameObject* go = world.CreateGameObject("Spinner");
    auto* spin = go->AddComponent<RotateHandle>();
    spin->rotateAxis = engine::Vec3(1.f, 0.f, 0.f);
    spin->rotateSpeed = 60.f;
    // The angle is read after this step, so any turning done during it does not enter the measured
    // difference.
    Step();  // Start
    const engine::Vec3 before = go->transform().localEulerAngles();
    StepSeconds(0.5);
    // 60 degrees per second over 0.5 s make 30 degrees. One 1/120 s step turns 0.5 degrees, so the
    // tolerance of 0.6 allows for a single step more or less.
    EXPECT_NEAR(go->transform().localEulerAngles().x - before.x, 30.f, 0.6f);
    EXPECT_NEAR(go->transform().localEulerAngles().y, 0.f, 1e-3f);
}

}  // namespace
}  // namespace game::testing
