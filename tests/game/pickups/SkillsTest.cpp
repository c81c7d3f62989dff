// The skill buttons and the timed-effect strip: counts and locks at each
// entry into Playing, consumables that test only the stock, the passive locks
// (run 3 s, shield its duration, shot none), clicks on the HUD buttons, the
// button cooldown, the rainbow mode, and the countdown texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/pickups/ButtonCooldown.h"
#include "game/pickups/RainbowEffectUI.h"
#include "tests/game/pickups/PickupsFixture.h"

namespace game::testing {
namespace {

// Exercises the skill operations, the HUD buttons that lead to them, and the small timed widgets
// beside them. A test sets stocks in the profile, calls a skill or presses a button, and then
// reads the stock, the run record and the button's interactable flag. Locks, routines and
// countdown texts change only as the clock is stepped, 120 steps to the second, so most timed
// checks sit just before and just after an expected moment. Entering Playing is what copies the
// stocks into the labels.
class SkillsTest : public PickupsTest {
protected:
    // Resolves a path below PlayingPanel on the canvas. The result is null when the canvas, the
    // path or the Button component is absent.
    engine::Button* Hud(const std::string& path) const {
        engine::GameObject* canvas = world.Find("Canvas");
        engine::Transform* t = canvas ? canvas->transform().Find("PlayingPanel/" + path) : nullptr;
        return t ? t->gameObject().GetComponent<engine::Button>() : nullptr;
    }
};

// The label and the lock follow from the stock: 0 gives an empty label and a locked button, 1 an
// empty label with the button open, and 2 or more the number.
TEST_F(SkillsTest, EveryEntryIntoPlayingRefreshesTheCountsAndLocksTheEmptyOnes) {
    profile->wingsAmount = 0;
    profile->starAmount = 1;
    profile->tntAmount = 2;
    profile->heartAmount = 5;
    for (GameState back : {GameState::MainMenu, GameState::GameOver}) {
        SCOPED_TRACE(GameStateName(back));
        // A text no refresh would write, so the empty label afterwards proves that it was
        // rewritten on this entry and not left over.
        skills->wingAmountText->SetText("stale");
        GameManager::Instance()->SetGameState(back);
        Play();
        EXPECT_FALSE(skills->wingButton->interactable);
        EXPECT_EQ(skills->wingAmountText->text(), "");
        EXPECT_TRUE(skills->immortalButton->interactable);
        EXPECT_EQ(skills->starAmountText->text(), "") << "a single one shows no number";
        EXPECT_EQ(skills->tntAmountText->text(), "2");
        EXPECT_EQ(skills->heartAmountText->text(), "5");
        EXPECT_TRUE(skills->heartButton->interactable);
    }
    // The stock rises from 0 to 3 while the button is locked. The next entry updates the label,
    // yet the lock set earlier stays.
    profile->wingsAmount = 3;
    GameManager::Instance()->SetGameState(GameState::Paused);
    Play();
    EXPECT_EQ(skills->wingAmountText->text(), "3");
    EXPECT_FALSE(skills->wingButton->interactable) << "nothing here unlocks a button";
}

// Each row spends a stock of 2 in three calls: the first with the button locked, the second taking
// the last unit and locking the button, the third finding nothing and changing nothing.
TEST_F(SkillsTest, ConsumablesSpendTheirStockWhateverTheButtonsState) {
    struct Case {
        const char* skill;
        void (SkillManager::*op)();
        int PlayerData::*stock;
        engine::Ref<engine::Button> SkillManager::*button;
        // Returns a number that grows with each use. The tnt slot reads the bullets, because that
        // skill gives ammunition and moves no TNT counter.
        std::function<int()> uses;
    };
    const Case cases[] = {
        {"wings", &SkillManager::skillWings, &PlayerData::wingsAmount, &SkillManager::wingButton,
         [&] { return record->wingsUsed; }},
        {"star", &SkillManager::skillImmortal, &PlayerData::starAmount, &SkillManager::immortalButton,
         [&] { return record->starUsed; }},
        {"tnt slot", &SkillManager::skillTNT, &PlayerData::tntAmount, &SkillManager::tntButton,
         [&] { return info->bullets; }},
        {"heart", &SkillManager::skillHeart, &PlayerData::heartAmount, &SkillManager::heartButton,
         [&] { return record->heartPickUp; }},
    };
    // The cap is far above what two uses can add (0 to 100 to 200), since a full magazine would
    // hide a use.
    info->maxBullets = 1000;
    info->bullets = 0;
    // The operations are called through a local pointer: GCC 12's undefined-
    // behaviour check reports a bad this for a call through a member-function
    // pointer on a fixture member ((skills->*op)()), though the call is sound.
    SkillManager* const manager = skills;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        profile->*c.stock = 2;
        engine::Button* button = (skills->*c.button).get();
        button->interactable = false;  // locked, as during a flight: the key still works
        int uses = c.uses();
        (manager->*c.op)();
        EXPECT_GT(c.uses(), uses);
        EXPECT_EQ(profile->*c.stock, 1);
        // Opened by hand before the last unit is spent, so the lock found afterwards comes from
        // the emptied stock and not from the line that locked it above.
        button->interactable = true;
        uses = c.uses();
        (manager->*c.op)();
        EXPECT_GT(c.uses(), uses) << "the last one";
        EXPECT_EQ(profile->*c.stock, 0);
        EXPECT_FALSE(button->interactable) << "the empty stock locks the button";
        uses = c.uses();
        (manager->*c.op)();
        EXPECT_EQ(c.uses(), uses) << "nothing without stock";
        EXPECT_EQ(profile->*c.stock, 0);
    }
}

// Of three wings the first use leaves 2 and the second 1. The second is made in mid-flight with
// the button locked, which shows that the operation itself does not look at the lock.
TEST_F(SkillsTest, WingsKeyDuringAFlightStartsAnotherFlightAtOnce) {
    profile->wingsAmount = 3;
    skills->skillWings();
    StepSeconds(4.0);
    EXPECT_FALSE(skills->wingButton->interactable) << "the flight locks the button";
    // A copy of the handle, taken before the second use, because afterwards the context gives the
    // handle of the new flight.
    const engine::RoutineHandle first = context->wingRoutine();
    skills->skillWings();
    EXPECT_FALSE(first.running());
    EXPECT_TRUE(context->wingRoutine().running());
    EXPECT_EQ(record->wingsUsed, 2);
    EXPECT_EQ(profile->wingsAmount, 1);
    // The landing unlocks the button while wings remain.
    StepSeconds(20.0);
    EXPECT_FALSE(movement->useWing);
    EXPECT_TRUE(skills->wingButton->interactable);
}

TEST_F(SkillsTest, PassiveButtonsLockForTheirTimeAndPressesMeanwhileDoNothing) {
    SkillManager* const manager = skills;  // called through a local pointer, as in the test above
    struct Case {
        const char* action;
        void (SkillManager::*op)();
        engine::Ref<engine::Button> SkillManager::*button;
        int shieldDuration;
        // Seconds until the button opens again. For the run it is 3 s although the boost lasts 5
        // s, for the shield it equals the shield's duration, and a shield of 0 s still locks for
        // one step of 1/120 s.
        double lock;
        std::function<bool()> started;
    };
    const Case cases[] = {
        {"run", &SkillManager::passiveRun, &SkillManager::runX2Button, 5, 3.0,
         [&] { return context->doubleSpeedRoutine().running(); }},
        {"shield", &SkillManager::passiveShield, &SkillManager::shieldButton, 2, 2.0,
         [&] { return movement->isShield; }},
        {"shield 0", &SkillManager::passiveShield, &SkillManager::shieldButton, 0, 1.0 / 120.0,
         [&] { return context->shieldRoutine().valid(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        info->shieldDuration = c.shieldDuration;
        info->runX2Duration = 5;
        engine::Button* button = (skills->*c.button).get();
        // Also guards the order of the rows: the shield button is used twice, so its first lock
        // must have ended before the third row begins.
        ASSERT_TRUE(button->interactable);
        (manager->*c.op)();
        EXPECT_TRUE(c.started());
        EXPECT_FALSE(button->interactable);
        // Both handles are saved before the second press. If they are still equal after it, that
        // press started no new routine.
        const engine::RoutineHandle boost = context->doubleSpeedRoutine();
        const engine::RoutineHandle shield = context->shieldRoutine();
        (manager->*c.op)();  // pressed again while locked
        EXPECT_TRUE(context->doubleSpeedRoutine() == boost);
        EXPECT_TRUE(context->shieldRoutine() == shield);
        // A lock of 3 s is checked at 2.95 s and 3.05 s. The one-step lock is too short to be
        // enclosed by 0.05 s, so it gets a single step instead.
        if (c.lock > 0.1) {
            StepSeconds(c.lock - 0.05);
            EXPECT_FALSE(button->interactable);
            StepSeconds(0.1);
        } else {
            Step();
        }
        EXPECT_TRUE(button->interactable);
        // Longer than the 5 s boost, so no effect of this row is still running when the next one
        // reads its handles.
        StepSeconds(6.0);
    }
    // The double speed outlasts its 3 s lock.
    info->runX2Duration = 5;
    skills->passiveRun();
    StepSeconds(3.1);
    EXPECT_TRUE(skills->runX2Button->interactable);
    EXPECT_TRUE(context->doubleSpeedRoutine().running());
}

// Both shots are fired without a step between them, so even a lock lasting a single step would
// show up as 9 bullets instead of 8.
TEST_F(SkillsTest, PassiveShotFiresEachTimeWithoutALock) {
    info->bullets = 10;
    skills->passiveShoot();
    skills->passiveShoot();
    EXPECT_EQ(info->bullets, 8);
    EXPECT_TRUE(skills->shootButton->interactable);
}

TEST_F(SkillsTest, HudButtonsReachTheirSkills) {
    profile->starAmount = 4;
    profile->heartAmount = 4;
    // Entering Playing again brings the labels and locks in line with the stocks set above before
    // the buttons are pressed.
    Play();
    ASSERT_TRUE(Hud("SkillButtons/Skill2")->Press());
    EXPECT_EQ(profile->starAmount, 3);
    EXPECT_EQ(skills->starAmountText->text(), "3");
    ASSERT_TRUE(Hud("SkillButtons/Skill4")->Press());
    EXPECT_EQ(profile->heartAmount, 3);
    ASSERT_TRUE(Hud("SkillButtons/ShieldButton")->Press());
    EXPECT_TRUE(movement->isShield);
    ASSERT_TRUE(Hud("SkillButtons/RunX2Button")->Press());
    EXPECT_TRUE(context->doubleSpeedRoutine().running());
    // The press just above locked this button, and Press reports a refused click by returning
    // false.
    EXPECT_FALSE(Hud("SkillButtons/RunX2Button")->Press()) << "locked";
}

// With a cooldown of 2 s the button must still be locked at 1.95 s and open at 2.05 s. A click in
// between is refused.
TEST_F(SkillsTest, ButtonCooldownLocksItsButtonAfterEachClick) {
    engine::GameObject* go = world.CreateGameObject("CooldownButton");
    auto* button = go->AddComponent<engine::Button>();
    auto* cooldown = go->AddComponent<ButtonCooldown>();
    cooldown->cooldownTime = 2.f;
    Step();  // Start adds the listener
    ASSERT_TRUE(button->Press());
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(button->Press());
    StepSeconds(1.95);
    EXPECT_FALSE(button->interactable);
    StepSeconds(0.1);
    EXPECT_TRUE(button->interactable);

    engine::GameObject* bare = world.CreateGameObject("NoButton");
    // Without a Button beside it the component must get through its start and simply keep an empty
    // reference.
    bare->AddComponent<ButtonCooldown>();
    Step();
    EXPECT_EQ(bare->GetComponent<ButtonCooldown>()->button.get(), nullptr);
}

TEST_F(SkillsTest, RainbowCyclesTheHueAndResetsToWhite) {
    struct Case {
        float hue;
        engine::Color color;
    };
    // The hue is a fraction of the colour circle at full strength: 1/6 is yellow and 1/2 is cyan.
    // At 0.75 the hue lies halfway from blue (4/6) to magenta (5/6), so red is 0.5 and blue 1.
    for (const Case c : {Case{0.f, {1.f, 0.f, 0.f, 1.f}}, Case{1.f / 6.f, {1.f, 1.f, 0.f, 1.f}},
                         Case{0.5f, {0.f, 1.f, 1.f, 1.f}}, Case{0.75f, {0.5f, 0.f, 1.f, 1.f}}}) {
        const engine::Color got = RainbowEffectUI::HueColor(c.hue);
        EXPECT_NEAR(got.r, c.color.r, 1e-5f) << c.hue;
        EXPECT_NEAR(got.g, c.color.g, 1e-5f) << c.hue;
        EXPECT_NEAR(got.b, c.color.b, 1e-5f) << c.hue;
    }
    engine::GameObject* go = world.CreateGameObject("Rainbow");
    auto* panel = go->AddComponent<engine::Image>();
    auto* rainbow = go->AddComponent<RainbowEffectUI>();
    rainbow->panelImage = panel;
    rainbow->colorSpeed = 2.f;
    rainbow->hue = 0.9f;
    Step();
    // One step adds the speed times 1/120 s: 0.9 + 2/120 is about 0.917.
    EXPECT_NEAR(rainbow->hue, 0.9f + 2.f / 120.f, 1e-5f);
    // Twelve more steps add 0.2, which gives about 1.117 and, after the wrap, 0.117. That hue lies
    // between red and yellow, so the panel has no full blue left.
    StepSeconds(0.1);
    EXPECT_LT(rainbow->hue, 0.2f) << "lowered by one past 1";
    EXPECT_LT(panel->color.b, 1.f);
    // Takes effect at once: the panel is compared without another step, and the alpha must be 1 as
    // well.
    rainbow->resetColor();
    EXPECT_EQ(panel->color, engine::Vec4(1.f));
}

// ---- the timed-effect strip ----

TEST_F(SkillsTest, CountdownShowsTheCeilingOfTheTimeLeftOncePerSecondThenHides) {
    struct Case {
        const char* name;
        float duration;
        std::vector<std::string> texts;
    };
    // Every text stays for a full second, so a broken duration is rounded up as a whole: 5.25 s
    // shows six texts over 6 s, and 0.5 s shows "1s" for one second. A duration of 0 shows nothing
    // at all.
    const Case cases[] = {
        {"Magnet", 10.f, {"10s", "9s", "8s", "7s", "6s", "5s", "4s", "3s", "2s", "1s"}},
        {"Immortal", 5.25f, {"6s", "5s", "4s", "3s", "2s", "1s"}},
        {"TNT", 0.5f, {"1s"}},
        {"SuperJump", 0.f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        strip->ActivateEffect(c.name, c.duration);
        std::vector<std::string> seen;
        // Twelve seconds of steps, more than the longest row needs, so a text that came back after
        // the end would be recorded too.
        for (int f = 0; f < 120 * 12; ++f) {
            const std::string text = Counter(c.name);
            // Keeps a text only when it differs from the last one kept, which reduces the 120
            // readings of a second to one entry.
            if (!text.empty() && (seen.empty() || seen.back() != text)) seen.push_back(text);
            // The step at which the last text should vanish, 1200 for ten texts. The steps just
            // before and just after it are checked. With no texts it is 0, so only the check after
            // it applies.
            const int end = static_cast<int>(c.texts.size()) * 120;
            if (f == end - 1) {
                EXPECT_FALSE(text.empty()) << "still shown";
            }
            if (f == end + 1) {
                EXPECT_TRUE(text.empty()) << "gone";
            }
            Step();
        }
        EXPECT_EQ(seen, c.texts);
    }
}

// After 4 s the 10 s count shows 6 and the 3 s one is gone. The restart then moves the end from 10
// s to 14 s; the reading at 13.9 s would be empty if the first count had still been running.
TEST_F(SkillsTest, RestartingANameRestartsItsCountAndOtherNamesRunBeside) {
    strip->ActivateEffect("Magnet", 10.f);
    strip->ActivateEffect("Wing", 3.f);
    StepSeconds(4.0);
    EXPECT_EQ(Counter("Magnet"), "6s");
    EXPECT_EQ(Counter("Wing"), "");
    strip->ActivateEffect("Magnet", 10.f);
    EXPECT_EQ(Counter("Magnet"), "10s");
    StepSeconds(9.9);
    EXPECT_EQ(Counter("Magnet"), "1s") << "the first countdown ended nothing";
    StepSeconds(0.2);
    EXPECT_EQ(Counter("Magnet"), "");
}

// Names are matched with their case, so "magnet" does not find "Magnet". The call may leave
// neither a text nor an entry under the wrong name.
TEST_F(SkillsTest, UnknownOrWronglyCasedNameOnlyWarns) {
    std::vector<std::string> warnings;
    const int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Warning) warnings.emplace_back(text);
    });
    strip->ActivateEffect("magnet", 10.f);
    // Removed directly after the call, so the sink, which refers to the local vector, does not
    // outlive it.
    engine::Log::RemoveSink(sink);
    EXPECT_EQ(Counter("Magnet"), "");
    EXPECT_FALSE(strip->activeEffects.contains("magnet"));
    // Entries may exist under other names, but none of them may have a countdown still running.
    for (const auto& [name, countdown] : strip->activeEffects) EXPECT_TRUE(countdown.finished()) << name;
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "[EffectUI] No effect found with name 'magnet'"),
              warnings.end());
}

}  // namespace
}  // namespace game::testing
