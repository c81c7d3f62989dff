/*
 * Checks what a boss's chest pays and how homing missiles steer, hit and introduce the shield. The
 * drop table and the steering are tested as plain functions first; the fixture tests then put real
 * copies of the boss templates near the runner and step until they touch. Random draws,
 * preferences and the time scale are shared state, so each test sets the ones it depends on before
 * the step that reads them.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <numeric>

#include "engine/core/Prefs.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/ui/Button.h"
#include "game/bosses/HomingMissile.h"
#include "game/pickups/SkillManager.h"
#include "game/progress/FinishTrigger.h"
#include "game/run/PlayerInfo.h"
#include "game/run/PlayerMovement.h"
#include "game/ui/UIManager.h"
#include "tests/game/bosses/BossFixture.h"

namespace game::testing {
namespace {

int Total(const std::vector<ItemDrop>& t) {
    return std::accumulate(t.begin(), t.end(), 0, [](int s, const ItemDrop& e) { return s + e.weight; });
}

// Totals are taken at two levels in each band that shares a table, such as 5 and 35. A pick walks
// the running sum of the weights: n from 0 to 79 is item 101 and 80 begins item 201. At level 40
// the added weight of 80 covers n from 400 to 479 with item 601.
TEST(DropTableTest, WeightsAndPicksAtTheLevelBoundaries) {
    const struct {
        int level, entries, total;
    } totals[] = {{5, 17, 400},   {35, 17, 400},   {40, 18, 480},   {45, 18, 480},  {50, 37, 1025},
                  {55, 37, 1025}, {60, 39, 1085},  {70, 39, 1085},  {75, 42, 1115}, {95, 42, 1115},
                  {100, 43, 1125}, {150, 43, 1125}};
    for (const auto& c : totals) {
        const auto table = GoldItem::DropTable(c.level);
        EXPECT_EQ(static_cast<int>(table.size()), c.entries) << c.level;
        EXPECT_EQ(Total(table), c.total) << c.level;
    }
    const struct {
        int level, n, id;
    } picks[] = {{5, 0, 101},   {5, 79, 101},   {5, 80, 201},   {5, 399, 308},  {40, 79, 101},
                 {40, 400, 601}, {40, 479, 601}, {50, 480, 501}, {100, 1124, 505}, {100, 1114, 602}};
    for (const auto& c : picks) EXPECT_EQ(GoldItem::Pick(GoldItem::DropTable(c.level), c.n), c.id) << c.level << " " << c.n;
    std::vector<int> ids;
    for (const ItemDrop& e : GoldItem::DropTable(100)) ids.push_back(e.itemId);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "each catalog item once";
}

// The chest: its coins, the 0.7 item roll, the table of the level when it is
// taken (not when it dropped), the run record's list and the popup.
TEST_F(BossTest, ChestPaysItsCoinsAndDrawsAnItemFromTheLevelAtCollection) {
    const struct {
        const char* name;
        int scoreAtCollection;
        // An itemRoll of exactly 0.7 still gives an item. The pick is scaled by the table's total:
        // 400 / 480 becomes n = 400, item 601, and 1124.5 / 1125 becomes n = 1124, the half
        // keeping it clear of rounding.
        double itemRoll, pick;
        int item;
    } cases[] = {{"no item above 0.7", 0, 0.71, 0.0, 0},
                 {"item at 0.7, level 5", 0, 0.7, 0.0, 101},
                 {"level 40 at collection", 700000, 0.1, 400.0 / 480.0, 601},
                 {"last entry at level 100", 1900000, 0.1, 1124.5 / 1125.0, 505}};
    auto* chestTemplate = Boss<BatBoss>()->goalItemTemplate.get();
    ASSERT_NE(chestTemplate, nullptr);
    FinishTrigger* record = FinishTrigger::Instance();
    ASSERT_NE(record, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetScore(c.scoreAtCollection);
        // Placed 30 ahead so that it is not collected in the step below, before the coin and item
        // counts are read.
        const engine::Vec3 at = runner->transform().position() + engine::Vec3(0.f, 0.f, 30.f);
        engine::GameObject* chest = engine::Instantiate(Boss<BatBoss>()->goalItemTemplate, at, engine::QuatIdentity());
        chest->GetComponent<GoldItem>()->reawrd = 750;
        engine::Ref<engine::GameObject> ref(chest);
        Step();
        const int coinsBefore = PointInfo::coinCount;
        const size_t dropsBefore = record->itemsDrop.size();
        // Scripted after the chest exists and has stepped, so the draws are there for the
        // collection that moving it onto the runner sets off.
        engine::Random::Script({c.itemRoll, c.pick});
        chest->transform().SetPosition(runner->transform().position());
        Step(3);  // one physics step at least
        // Without an item the pick may be left over, and it must not feed the next case.
        engine::Random::ClearScript();
        EXPECT_FALSE(ref) << "collected";
        EXPECT_EQ(PointInfo::coinCount, coinsBefore + 750);
        if (c.item) {
            ASSERT_EQ(record->itemsDrop.size(), dropsBefore + 1);
            EXPECT_EQ(record->itemsDrop.back(), c.item);
        } else {
            EXPECT_EQ(record->itemsDrop.size(), dropsBefore);
        }
        EXPECT_TRUE(UIManager::Instance()->rewardPanel->activeSelf());
    }
}

// The direction is the unit vector to the target, except that a forward z is dropped first: (3, 4,
// 10) becomes (3, 4, 0), of length 5, hence (0.6, 0.8, 0). When nothing remains the result is
// zero; a NaN from normalizing would fail the distance check.
TEST(MissileSteeringTest, NeverAlongTheRunningDirection) {
    const struct {
        engine::Vec3 from, to, dir;
    } cases[] = {
        {{0, 0, 10}, {0, 0, 0}, {0, 0, -1}},          // ahead: straight back at the runner
        {{0, 0, 0}, {0, 0, 10}, {0, 0, 0}},           // behind, in line: stands still
        {{0, 0, 0}, {3, 4, 10}, {0.6f, 0.8f, 0}},     // behind: across and up only
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},            // on the target
        {{4, 0, 3}, {0, 0, 0}, {-0.8f, 0, -0.6f}},
    };
    for (const auto& c : cases) {
        const engine::Vec3 d = HomingMissile::SteerDirection(c.from, c.to);
        EXPECT_NEAR(glm::distance(d, c.dir), 0.f, 1e-5f) << c.to.x << " " << c.to.y << " " << c.to.z;
    }
}

// A missile chases at 1.6 x the real speed, loses its lock within 3 units,
// then flies on at 0.7 x; on contact the raised shield blocks it, else it hits.
TEST_F(BossTest, MissileChasesLosesItsLockAndIsBlockedByTheShield) {
    // A stored 0 means the tutorial is done. The missile starts 20 away, within the tutorial's 28,
    // and would otherwise open it and stop time.
    engine::Prefs::SetInt(HomingMissile::kTutorialKey, 0);
    auto* motion = runner->GetComponent<PlayerMovement>();
    motion->RealForwardSpeed = 10.f;
    PlayerInfo* info = PlayerInfo::Instance();
    for (bool shielded : {true, false}) {
        SCOPED_TRACE(shielded ? "shield" : "no shield");
        motion->isShield = shielded;
        RefHolder::isImmortal = false;
        const int lives = info->life;
        const engine::Vec3 start = runner->transform().position() + engine::Vec3(0.f, 1.f, 20.f);
        engine::GameObject* go =
            engine::Instantiate(Boss<BatBoss>()->missileTemplate, start, engine::QuatIdentity());
        engine::Ref<engine::GameObject> ref(go);
        auto* missile = go->GetComponent<HomingMissile>();
        Step();
        EXPECT_NEAR(missile->speed, 16.f, 1e-4f);
        EXPECT_TRUE(missile->lockedOn);
        int frames = 0;
        // Closing from 20 to 3 units at 16 per second takes about 1.1 s, near 130 frames; the
        // limit of 240 ends the loop if the lock never goes.
        while (missile->lockedOn && frames < 240) {
            Step();
            ++frames;
        }
        EXPECT_LT(frames, 240) << "the lock goes within 3 units";
        Step();
        EXPECT_NEAR(missile->speed, 7.f, 1e-4f);
        // At 7 per second the last 3 units take under half a second, so the contact falls well
        // inside this second.
        StepSeconds(1.0);
        EXPECT_FALSE(go->activeSelf()) << "hidden at the contact";
        EXPECT_EQ(info->life, shielded ? lives : lives - 1);
        // The contact hides the missile without destroying it, so it is removed here before the
        // next pass.
        engine::Destroy(go);
        Step();
    }
}

// The shield tutorial opens at the first missile within 28 units on a fresh
// device, stops time, and closes for good at the shield button's press.
TEST_F(BossTest, ShieldTutorialOpensOnceAndClosesOnTheShieldButton) {
    engine::Prefs::DeleteKey(HomingMissile::kTutorialKey);
    engine::Button* shield = SkillManager::Instance()->shieldButton.get();
    ASSERT_NE(shield, nullptr);
    UIManager* ui = UIManager::Instance();
    runner->GetComponent<PlayerMovement>()->RealForwardSpeed = 20.f;  // missiles close in at 32 per second
    auto fire = [&](float ahead) {
        const engine::Vec3 at = runner->transform().position() + engine::Vec3(0.f, 1.f, ahead);
        return engine::Ref<engine::GameObject>(
            engine::Instantiate(Boss<BatBoss>()->missileTemplate, at, engine::QuatIdentity()));
    };
    // At 32 per second the first missile is at 30.4 after 0.3 s and crosses 28 at 0.375 s, when
    // the second is still at 48.
    auto early = fire(40.f);
    auto late = fire(60.f);
    StepSeconds(0.3);
    EXPECT_FALSE(ui->shieldTutorial->activeSelf()) << "not yet within 28";
    StepSeconds(0.2);
    EXPECT_TRUE(ui->shieldTutorial->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    EXPECT_TRUE(shield->interactable);
    const engine::Vec3 held = early->transform().position();
    StepSeconds(1.0);
    EXPECT_EQ(early->transform().position(), held) << "time stands still";
    shield->onClick.Invoke();  // the HUD is hidden outside a run: the press itself
    EXPECT_FALSE(ui->shieldTutorial->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_EQ(engine::Prefs::GetInt(HomingMissile::kTutorialKey, 1), 0);
    // The second missile needs (48 - 28) / 32 = 0.625 s more to come within 28, so this span
    // covers its crossing.
    StepSeconds(1.5);
    EXPECT_FALSE(ui->shieldTutorial->activeSelf()) << "the second missile made before the press opens nothing";
    // 0.5 is neither the stopped nor the normal scale, so a listener left behind would show by
    // setting it to 1.
    engine::Time::SetTimeScale(0.5f);
    shield->onClick.Invoke();
    EXPECT_EQ(engine::Time::timeScale(), 0.5f) << "its listener was removed at the close";
}

}  // namespace
}  // namespace game::testing
