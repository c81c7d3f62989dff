/*
 * Checks GameManager's state changes: what each one does to sounds, profile reads, screen mode and
 * time, and in which order these come relative to the change event. CallSequence turns trace and
 * log output into one ordered list of strings, which the tests compare or count. Tests of those
 * effects load the full game scene, while others build a scene with little more than the manager.
 * The time scale is global, so two tests first set it to 0.5, which is none of the values they
 * expect a state to assign, to see whether a change touched it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "game/online/OnlineManager.h"
#include "game/progress/FinishTrigger.h"
#include "game/run/GameManager.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {
namespace {

using engine::Operations;

// The calls into other subsystems in the order they happen: the sounds
// played, the profile read and the screen mode, merged; "record written" before a sound when the run
// record's two integrity values (reset to -1 by the test) were set by then.
class CallSequence {
public:
    // Both sinks append to the same list, which keeps the order between sounds from the trace and
    // messages from the log.
    CallSequence() {
        sink_ = engine::Trace::AddSink([this](std::string_view kind, const engine::Json& fields) {
            if (kind != "sfx") return;
            // Writing the record makes no call that could be listened to, so its values are looked
            // at when a sound plays. If the sound came first, the values would still be -1 and the
            // entry would be missing.
            if (auto* record = FinishTrigger::Instance();
                watchRecord && record && record->distanceSum >= 0.f && record->distanceNet >= 0.f)
                calls_.push_back("record written");
            calls_.push_back("sound " + fields.value("clip", std::string()));
        });
        logSink_ = engine::Log::AddSink([this](engine::LogLevel, std::string_view text) {
            // rfind limited to position 0 tests whether the text starts with the phrase, without
            // searching the rest of it.
            const bool fullScreen = text.rfind("Full screen mode", 0) == 0;
            if (!fullScreen && text.rfind("Loading player data", 0) != 0) return;
            calls_.push_back(fullScreen ? "full screen" : "profile read");
        });
    }
    // The sinks hold a pointer to this object, so they must be removed before it goes; otherwise
    // the next sound or log line would write into a dead list.
    ~CallSequence() {
        engine::Trace::RemoveSink(sink_);
        engine::Log::RemoveSink(logSink_);
    }
    // Off unless a test resets the two distances before each change, since the entries mean
    // nothing without that.
    bool watchRecord = false;
    int Count(const std::string& call) {
        return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
    }
    // Hands over the list and leaves an empty one, so each call covers only what happened since
    // the last.
    std::vector<std::string> Take() {
        return std::exchange(calls_, {});
    }

private:
    int sink_ = 0;
    int logSink_ = 0;
    std::vector<std::string> calls_;
};

class StateTest : public RunCoreTest {
protected:
    // With nothing but the manager in the scene, no other component reacts to the state changes.
    GameManager* BuildManagerOnly() {
        world.BuildScene("states", [](engine::World& w) { w.CreateGameObject("Managers")->AddComponent<GameManager>(); }, 1);
        return GameManager::Instance();
    }
};

struct SideEffectCase {
    GameState from;
    GameState to;
    std::vector<std::string> calls;  // in order
    float timeScale;                 // after the change; 0.5 means untouched
};

TEST_F(StateTest, EachStatePerformsItsSideEffectsInOrderThenRaisesTheEvent) {
    // Playing sets the time scale to 1 and Paused to 0; the other targets leave it alone. Both
    // ways of ending a run must write the record before their sound.
    const std::vector<SideEffectCase> cases = {
        {GameState::Login, GameState::MainMenu,
         {"full screen", "profile read"}, 0.5f},
        {GameState::MainMenu, GameState::Playing, {}, 1.f},
        {GameState::GameOver, GameState::Playing, {}, 1.f},
        {GameState::Playing, GameState::GameOver,
         {"record written", "sound lose"}, 0.5f},
        {GameState::Playing, GameState::Winning,
         {"record written", "sound victory"}, 0.5f},
        {GameState::Playing, GameState::Paused, {}, 0.f},
        {GameState::MainMenu, GameState::Login, {}, 0.5f},
    };
    BuildGame();
    GameManager* manager = GameManager::Instance();
    ASSERT_NE(manager, nullptr);
    CallSequence sequence;
    sequence.watchRecord = true;
    std::vector<GameState> raised;
    std::vector<std::vector<std::string>> callsWhenRaised;
    // The calls are taken at the moment of the event, so a side effect that came after it would be
    // missing from callsWhenRaised.
    manager->OnGameStateChanged.Add([&](GameState s) {
        raised.push_back(s);
        callsWhenRaised.push_back(sequence.Take());
    });

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(GameStateName(c.from)) + " -> " + std::string(GameStateName(c.to)));
        // Reaching the starting state has side effects and an event of its own, so everything
        // watched is reset after this line and not before.
        manager->SetGameState(c.from);
        engine::Time::SetTimeScale(0.5f);
        ASSERT_NE(FinishTrigger::Instance(), nullptr);
        FinishTrigger::Instance()->distanceSum = -1.f;
        FinishTrigger::Instance()->distanceNet = -1.f;
        raised.clear();
        callsWhenRaised.clear();
        sequence.Take();

        manager->SetGameState(c.to);

        EXPECT_EQ(manager->CurrentState(), c.to);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.timeScale);
        // Exactly one event with the new state. Being an ASSERT, it also guards the access to
        // element 0 below.
        ASSERT_EQ(raised, std::vector<GameState>{c.to});
        EXPECT_EQ(callsWhenRaised[0], c.calls) << "every side effect, in order, before the event";
    }
}

TEST_F(StateTest, SettingTheCurrentStateDoesNothing) {
    GameManager* manager = BuildManagerOnly();
    // Entered before the listener is added and the time scale changed, so the real change leaves
    // no trace in what is checked.
    manager->SetGameState(GameState::Playing);
    int events = 0;
    manager->OnGameStateChanged.Add([&](GameState) { ++events; });
    engine::Time::SetTimeScale(0.5f);
    engine::LogCapture log;

    manager->SetGameState(GameState::Playing);

    EXPECT_EQ(events, 0);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(StateTest, ANewManagerStartsInLoginAndASecondCopyDestroysItself) {
    // The first manager created becomes the instance. The second is still found right after the
    // build and disappears only in the Step, which is why a Ref watches it.
    world.BuildScene("two", [](engine::World& w) {
        w.CreateGameObject("First")->AddComponent<GameManager>();
        w.CreateGameObject("Second")->AddComponent<GameManager>();
    }, 1);
    GameManager* first = GameManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name(), "First");
    EXPECT_EQ(first->CurrentState(), GameState::Login);
    engine::Ref<engine::GameObject> second(world.Find("Second"));
    ASSERT_TRUE(second);
    Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(GameManager::Instance(), first);
    EXPECT_TRUE(Operations::Has("GameManager.SetGameState")) << "the copy must not unregister the first's operations";
}

TEST_F(StateTest, TogglePauseSwapsPlayingAndPausedAndOnlyClicksElsewhere) {
    struct Case {
        GameState from, to;
    };
    const Case cases[] = {
        {GameState::Playing, GameState::Paused}, {GameState::Paused, GameState::Playing},
        {GameState::Login, GameState::Login},    {GameState::MainMenu, GameState::MainMenu},
        {GameState::GameOver, GameState::GameOver}, {GameState::Winning, GameState::Winning},
    };
    BuildGame();
    GameManager* manager = GameManager::Instance();
    CallSequence sequence;
    for (const auto& c : cases) {
        SCOPED_TRACE(GameStateName(c.from));
        manager->SetGameState(c.from);
        // Drops the calls made on the way to the starting state.
        sequence.Take();
        manager->TogglePause();
        EXPECT_EQ(manager->CurrentState(), c.to);
        const auto calls = sequence.Take();
        ASSERT_FALSE(calls.empty());
        // The click comes before anything the state change itself causes, and outside Playing and
        // Paused it is the only call.
        EXPECT_EQ(calls.front(), "sound click2");
        if (c.from == c.to) {
            EXPECT_EQ(calls.size(), 1u);
        }
    }
}

TEST_F(StateTest, BackToMainMenuFromPauseRestoresTimeAndReadsTheProfileInBothScenes) {
    // A small scene of its own, which the return to the menu can reload without bringing in the
    // full game.
    engine::SceneRegistry::Register(7, "ManagerOnly", [](engine::World& w) {
        w.CreateGameObject("Managers")->AddComponent<GameManager>();
        w.CreateGameObject("Online")->AddComponent<OnlineManager>();
    });
    world.LoadSceneNow(7);
    CallSequence sequence;
    // Held by Ref because the reload destroys this manager while the test still asks about it.
    engine::Ref<GameManager> outgoing(GameManager::Instance());
    outgoing->SetGameState(GameState::Playing);
    outgoing->SetGameState(GameState::Paused);
    ASSERT_FLOAT_EQ(engine::Time::timeScale(), 0.f);

    outgoing->BackToMainMenu();
    // Entering MainMenu does not touch the time scale, so BackToMainMenu has to restore it from
    // the pause's 0 itself, and does so before the reload.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_EQ(outgoing->CurrentState(), GameState::MainMenu);
    EXPECT_EQ(sequence.Count("profile read"), 1);
    EXPECT_TRUE(outgoing) << "the reload applies only at the end of the frame";

    Step();
    EXPECT_FALSE(outgoing);
    GameManager* rebuilt = GameManager::Instance();
    ASSERT_NE(rebuilt, nullptr);
    // The new manager does not inherit MainMenu; it starts in Login as a fresh one does.
    EXPECT_EQ(rebuilt->CurrentState(), GameState::Login);
    // The rebuilt scene's UI shell sets MainMenu again when it starts.
    rebuilt->SetGameState(GameState::MainMenu);
    EXPECT_EQ(sequence.Count("profile read"), 2) << "the kept online manager reads again";
}

TEST_F(StateTest, OperationsTakeAStateByNameOrNumberAndRejectOthers) {
    GameManager* manager = BuildManagerOnly();
    std::string error;
    EXPECT_TRUE(Operations::Call("GameManager.SetGameState", Operations::Json::array({"MainMenu"}), &error)) << error;
    EXPECT_EQ(manager->CurrentState(), GameState::MainMenu);
    // States can also be given by number, and 2 is Playing.
    EXPECT_TRUE(Operations::Call("GameManager.SetGameState", Operations::Json::array({2}), &error)) << error;
    EXPECT_EQ(manager->CurrentState(), GameState::Playing);
    EXPECT_EQ(Operations::Snapshot()["game"]["state"], "Playing");
    EXPECT_TRUE(Operations::Call("GameManager.TogglePause", Operations::Json::array(), &error)) << error;
    EXPECT_EQ(manager->CurrentState(), GameState::Paused);

    // An unknown name, numbers on either side of the range, a fraction, a missing argument and a
    // boolean. Since the state is Paused, 2.5 cut down to 2 would show up as a change to Playing.
    for (const auto& bad : {Operations::Json::array({"Flying"}), Operations::Json::array({6}),
                            Operations::Json::array({-1}), Operations::Json::array({2.5}),
                            Operations::Json::array(), Operations::Json::array({true})}) {
        SCOPED_TRACE(bad.dump());
        error.clear();
        EXPECT_FALSE(Operations::Call("GameManager.SetGameState", bad, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(manager->CurrentState(), GameState::Paused);
    }
}

TEST_F(StateTest, ADestroyedManagerReadsAsAbsentAndItsOperationsGo) {
    BuildManagerOnly();
    ASSERT_NE(GameManager::Instance(), nullptr);
    // Destroying the object must also clear the instance pointer and remove the operations, or a
    // script could still call into a manager that is gone.
    engine::Destroy(&GameManager::Instance()->gameObject());
    Step();
    EXPECT_EQ(GameManager::Instance(), nullptr);
    EXPECT_FALSE(Operations::Has("GameManager.SetGameState"));
    EXPECT_FALSE(Operations::HasSection("game"));
}

}  // namespace
}  // namespace game::testing
