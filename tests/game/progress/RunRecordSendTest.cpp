// Sending the run record: one send at a time, a retry after a failure, and
// the answer judged by the game state it arrives in.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/progress/FinishTrigger.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "tests/game/online/OnlineFixture.h"

namespace game::testing {
namespace {

// Tests the sending of the run record against a fake functions service. A call stays open until
// the test answers it with Reply or Fail, so the state in between can be examined. Sends counts
// the calls by name, and the events list inherited from OnlineTest shows which message boxes
// appeared. The cases of the second test reload the scene, so the record and manager pointers are
// looked up again there.
class RunRecordSendTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        record = FinishTrigger::Instance();
        manager = GameManager::Instance();
        ASSERT_TRUE(record && manager);
    }
    size_t Sends() const {
        size_t n = 0;
        for (const auto& c : fakes.functions->calls) n += c.name == "verifyRun_test";
        return n;
    }
    FinishTrigger* record = nullptr;
    GameManager* manager = nullptr;
};

TEST_F(RunRecordSendTest, ASecondSendWhileTheFirstIsOpenIsIgnoredAndARetryAfterAFailureGoesOut) {
    manager->SetGameState(GameState::Playing);
    manager->SetGameState(GameState::GameOver);
    record->heartDamage = 1;
    record->sendVerify();
    // Changed between the two sends so that the payload tells which one went out: it must still
    // hold 1.
    record->heartDamage = 2;
    record->sendVerify();
    ASSERT_EQ(Sends(), 1u);
    EXPECT_EQ(fakes.functions->calls[0].payload->at("heartDamage"), 1);

    UIManager* shell = UIManager::Instance();
    ASSERT_TRUE(shell && shell->gameOverPanel);
    EXPECT_FALSE(shell->gameOverPanel->activeSelf()) << "the send hides the game-over panel";
    // A failure ends the open send, and that is what allows the next sendVerify to go out.
    fakes.functions->Fail(engine::ServiceError::Other("offline"));
    EXPECT_EQ(record->sendState(), FinishTrigger::SendState::Failed);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "box: Internet connection required to save progress. Please try again."}));
    EXPECT_TRUE(shell->gameOverPanel->activeSelf()) << "the panel comes back for a retry";

    record->sendVerify();
    ASSERT_EQ(Sends(), 2u);
    // The retry builds the record again instead of repeating the first payload, so it carries the
    // current damage of 2.
    EXPECT_EQ(fakes.functions->calls[1].payload->at("heartDamage"), 2);
    EXPECT_EQ(fakes.functions->calls[1].payload->at("heartLost"), -2) << "derived fields recomputed";
}

// A success reloads the scene in GameOver and Paused but not in Winning. A failure opens an error
// box only in GameOver; in the other two states it passes silently.
TEST_F(RunRecordSendTest, TheAnswerActsByTheStateItArrivesIn) {
    struct Case {
        GameState state;
        bool success;
        bool reloads;
        bool errorBox;
    };
    const Case cases[] = {
        {GameState::GameOver, true, true, false}, {GameState::Paused, true, true, false},
        {GameState::Winning, true, false, false}, {GameState::GameOver, false, false, true},
        {GameState::Paused, false, false, false}, {GameState::Winning, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GameStateName(c.state)) + (c.success ? " ok" : " failed"));
        // Each case on a fresh scene.
        world.LoadSceneNow(1);
        Step();
        record = FinishTrigger::Instance();
        manager = GameManager::Instance();
        manager->SetGameState(GameState::Playing);
        manager->SetGameState(c.state);
        record->sendVerify();
        // Cleared after the send so that only events caused by the answer are left to check.
        events.clear();
        // Time is stopped here so that a scale of 1 afterwards can only come from the handling of
        // the answer.
        engine::Time::SetTimeScale(0.f);
        // The reference turns empty once its object is destroyed, which is how the reload is
        // detected below.
        engine::Ref<FinishTrigger> before(record);
        engine::LogCapture log;
        if (c.success) fakes.functions->Reply(Json::object());
        else fakes.functions->Fail(std::nullopt);
        EXPECT_EQ(log.Contains(engine::LogLevel::Info, "✅ ส่งข้อมูลไป server แล้ว"), c.success);
        EXPECT_EQ(engine::Time::timeScale(), c.reloads ? 1.f : 0.f);
        EXPECT_EQ(!events.empty(), c.errorBox);
        // The time scale changes as soon as the answer arrives, but the old record is checked only
        // after this frame, in which the reload takes place.
        Step();
        EXPECT_EQ(!before, c.reloads) << "the reload builds a fresh record";
    }
}

}  // namespace
}  // namespace game::testing
