/*
 * Takes the game shell from the main menu into a run and on to game over, then reads back panels,
 * singletons and the trace. The tests that need the screen build the shell first, put GameManager
 * into the state they start from, and let time pass with Step or StepSeconds. The order of events
 * is judged from the shared records list, which Steps() turns into short strings. The coin
 * multiplier is a static function of two distances, so its table runs without a shell.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "game/progress/FinishTrigger.h"
#include "game/run/GameManager.h"
#include "game/run/PlayerInfo.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"
#include "tests/game/ui/UiFixture.h"

namespace game::testing {
namespace {

class UiRunTest : public UiTest {
protected:
    // The trace in one order: "state:<to>", "anim:<object>:<state>", "sfx:<clip>",
    // "log:no rival" (the rival line's warning without leaderboard rows).
    std::vector<std::string> Steps() {
        std::vector<std::string> out;
        for (const Record& r : records) {
            // The value lookups pass "" as default, so a record that lacks a field still gives a
            // short string such as "state:" that matches no expected step.
            if (r.kind == "state") out.push_back("state:" + r.fields.value("to", ""));
            if (r.kind == "log" && r.fields.value("text", "") == "❌ ไม่มีข้อมูล leaderboard")
                out.push_back("log:no rival");
            if (r.kind == "anim" && r.fields.value("op", "") == "CrossFade")
                out.push_back("anim:" + r.fields.value("object", "") + ":" + r.fields.value("state", ""));
            if (r.kind == "sfx") {
                // A random one of the character's boss-kill lines.
                const std::string clip = r.fields.value("clip", "");
                // Which line plays is random, so a clip whose name contains "bossKill" is reduced
                // to one fixed string. The expected order could not be written down otherwise.
                out.push_back(clip.find("bossKill") != std::string::npos ? "sfx:bossKill" : "sfx:" + clip);
            }
        }
        return out;
    }
};

// Seam calls land between the trace records that frame them, so each step is
// told apart by what it leaves behind.
TEST_F(UiRunTest, PlayPreparesTheRunInItsOrderAndThenStartsIt) {
    UIManager& m = Shell();
    GameManager::Instance()->SetGameState(GameState::MainMenu);
    Step();
    PlayerMovement* movement = RefHolder::Instance()->thePlayer->GetComponent<PlayerMovement>();
    // Drops what the set-up and the move to the menu recorded, so the trace starts with the click.
    Clear();
    // Log lines join the trace records in their order.
    const int sink = engine::Log::AddSink([this](engine::LogLevel, std::string_view text) {
        records.push_back({"log", {{"text", std::string(text)}}});
    });
    // The result is kept and asserted only after the sink is gone. An ASSERT here would return
    // early on a failed click and leave the sink registered.
    const bool clicked = Click("Canvas/MainMenu/Content/PlayButton");
    engine::Log::RemoveSink(sink);
    ASSERT_TRUE(clicked);
    std::vector<std::string> steps = Steps();
    const std::vector<std::string> order = {
        "sfx:bossKill",                              // a boss-kill line
        "log:no rival",                              // the rival line, with no leaderboard rows
        "anim:Tovik(Clone):Run",                     // the runner's run
        "state:Playing",
        "anim:Zorbel:Run",                           // the mascot's dash
        "sfx:backGroundMusic",                       // the music restarts
    };
    // Steps outside the expected list are dropped, so extra sounds or animations do not matter. A
    // listed step that happens twice stays in twice and fails the comparison, as does a swapped
    // pair.
    std::vector<std::string> seen;
    for (const std::string& s : steps)
        if (std::find(order.begin(), order.end(), s) != order.end()) seen.push_back(s);
    EXPECT_EQ(seen, order);

    EXPECT_EQ(GameManager::Instance()->CurrentState(), GameState::Playing);
    EXPECT_FALSE(Shown(m.mainMenu));
    EXPECT_TRUE(Shown(m.playingPanel));
    FinishTrigger* record = FinishTrigger::Instance();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->heartStart, PlayerInfo::Instance()->maxLife);
    // Requires a UTC time with exactly seven fractional digits and a closing Z. regex_match covers
    // the whole string, so nothing may precede or follow it.
    EXPECT_TRUE(std::regex_match(record->sessionStartTime,
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{7}Z)")))
        << record->sessionStartTime;
    EXPECT_TRUE(RefHolder::isImmortal) << "5 s of invulnerability";
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 40.f) << "the start dash";
    // Read before the skills are applied by hand, so the comparison below shows that applying them
    // leaves the speed as it was.
    const float afterPlay = movement->RealForwardSpeed;
    RefHolder::Instance()->handleCharactersSkills();
    EXPECT_FLOAT_EQ(afterPlay, movement->RealForwardSpeed) << "a total score of 0 adds nothing to the base speed";
}

TEST_F(UiRunTest, ThePlainStartButtonStartsWithoutAnyOfPlaysPreparation) {
    UIManager& m = Shell();
    GameManager::Instance()->SetGameState(GameState::MainMenu);
    PlayerMovement* movement = RefHolder::Instance()->thePlayer->GetComponent<PlayerMovement>();
    // Speed and mascot position are taken before the click, because the test is about what this
    // button leaves unchanged.
    const float speed = movement->forwardSpeed;
    const engine::Vec3 mascot = m.Zorbel->transform().position();
    ASSERT_TRUE(Click("Canvas/MainMenu/Content/StartButton"));
    EXPECT_EQ(GameManager::Instance()->CurrentState(), GameState::Playing);
    EXPECT_FALSE(Shown(m.mainMenu));
    EXPECT_FALSE(RefHolder::isImmortal);
    EXPECT_FLOAT_EQ(movement->forwardSpeed, speed);
    // One second is enough for a started dash to move the mascot away. The position is then
    // compared exactly, without a tolerance.
    StepSeconds(1.0);
    EXPECT_EQ(m.Zorbel->transform().position(), mascot);
    EXPECT_EQ(FinishTrigger::Instance()->sessionStartTime, "") << "no run-record start time";
}

TEST_F(UiRunTest, TheMascotRunsThirtyEightAheadInFourSecondsDriftsFiveBackAndDisappears) {
    UIManager& m = Shell();
    const engine::Vec3 start = m.Zorbel->transform().position();
    engine::StartRoutine(m, m.MoveForwardSmooth(m.Zorbel, 38.f, 4.f));
    // Half of the four seconds. An even pace would give 19 here, while the eased one gives 38 *
    // 0.75 = 28.5, well outside the tolerance of 0.5.
    StepSeconds(2.0);
    // Eased: three quarters of the way at half the time.
    EXPECT_NEAR(m.Zorbel->transform().position().z - start.z, 38.f * 0.75f, 0.5f);
    // This brings the total to 4.05 s, just past the end of the dash. The wider tolerance of 0.6
    // leaves room for the first frames of the drift back.
    StepSeconds(2.05);
    EXPECT_NEAR(m.Zorbel->transform().position().z - start.z, 38.f, 0.6f);
    EXPECT_TRUE(m.Zorbel->activeSelf());
    // At 5.05 s the drift is over: 38 ahead less 5 back is 33. The mascot rests there, so the
    // tolerance can be tight.
    StepSeconds(1.0);
    EXPECT_NEAR(m.Zorbel->transform().position().z - start.z, 33.f, 1e-3f);
    EXPECT_FLOAT_EQ(m.Zorbel->transform().position().x, start.x);
    EXPECT_FALSE(m.Zorbel->activeSelf());
}

TEST_F(UiRunTest, TheCoinMultiplierFollowsTheDistanceWithTenForANewGlobalBestPastThirtyThousand) {
    // Each limit belongs to the lower step: 5000 still gives 1 and 5001 gives 2. Up to 30000 the
    // global best plays no part, so 30000 gives 4 with a best of 0 or 1e9. Beyond that the
    // distance has to exceed the best to earn 10: 50001 against 50001 is a tie and gives 7.
    const struct {
        float z, globalBest;
        int multiplier;
    } cases[] = {
        {0.f, 0.f, 1},          {5000.f, 0.f, 1},        {5001.f, 1e9f, 2},       {10000.f, 1e9f, 2},
        {10001.f, 1e9f, 3},     {20001.f, 1e9f, 4},      {30000.f, 0.f, 4},       {30000.f, 1e9f, 4},
        {30001.f, 40000.f, 5},  {30001.f, 20000.f, 10},  {50000.f, 60000.f, 5},   {50000.f, 40000.f, 10},
        {50001.f, 60000.f, 7},  {50001.f, 50001.f, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UIManager::CoinMultiplier(c.z, c.globalBest), c.multiplier) << c.z << " best " << c.globalBest;
}

TEST_F(UiRunTest, GameOverFillsItsPanelAndLocksBothContinuesWhenNoneAreLeft) {
    UIManager& m = Shell();
    GameManager* manager = GameManager::Instance();
    RefHolder* context = RefHolder::Instance();
    // The row with respawns left has to come first. The row with 0 locks both buttons, and a later
    // game over does not unlock them.
    const struct {
        int respawns;
        const char* label;
        bool usable;
    } cases[] = {{5, "Watch an ad to continue (5)", true}, {0, "Watch an ad to continue (0)", false}};
    // Pins the language, since the labels below are compared as English text.
    engine::Localization::SetSelectedLocale("en");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.respawns);
        context->RespawnAmount = c.respawns;
        // Going back through Playing makes the second row enter GameOver anew instead of setting a
        // state that is already current.
        manager->SetGameState(GameState::Playing);
        manager->SetGameState(GameState::GameOver);
        EXPECT_TRUE(Shown(m.gameOverPanel));
        EXPECT_EQ(m.respawnButtonText->text(), c.label);
        EXPECT_EQ(m.respawnButton->interactable, c.usable);
        EXPECT_EQ(m.creditButton->interactable, c.usable);
        EXPECT_TRUE(m.fadeOut->activeSelf());
        EXPECT_EQ(m.coin_gov->text(), "Coins : 0 X1");
        EXPECT_EQ(m.totalCoin_gov->text(), "Total : 0");
        EXPECT_EQ(m.creditAmountGOV->text(), "0");
    }
    // Three respawns are available again, yet the button stays locked after the row with 0. The
    // lock is therefore not recomputed from the amount at each game over.
    context->RespawnAmount = 3;
    manager->SetGameState(GameState::Playing);
    manager->SetGameState(GameState::GameOver);
    EXPECT_FALSE(m.respawnButton->interactable) << "nothing here unlocks them again";
}

}  // namespace
}  // namespace game::testing
