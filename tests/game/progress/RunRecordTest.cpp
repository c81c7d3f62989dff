// The run record: its 28 keys in order with their types, the derived fields,
// the two times, the worn items, the accumulators and the finish line.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/physics/Collider.h"
#include "game/progress/FinishTrigger.h"
#include "game/progress/IsoTime.h"
#include "game/progress/SoundFxExtra.h"
#include "game/progress/music.h"
#include "game/run/GameManager.h"
#include "game/run/PlayerInfo.h"
#include "game/run/RefHolder.h"
#include "game/tables/RunRecordSteps.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {
namespace {

using Json = FinishTrigger::Json;
using namespace std::chrono;

// 2026-12-20 12:00:00.1234567 UTC
IsoTime::Clock::time_point Noon() {
    // One tick of this duration is 100 nanoseconds, so 1,234,567 ticks are 0.1234567 seconds. The
    // cast to the clock's own duration cuts off whatever is finer than the clock can hold, so the
    // seven digits survive only with ticks of 100 nanoseconds or less.
    return sys_days{year{2026} / December / 20} + hours{12} +
           duration_cast<IsoTime::Clock::duration>(duration<long long, std::ratio<1, 10'000'000>>{1'234'567});
}

// Runs the built game under a fixed clock, so that the times in the record can be compared as
// exact text. Tests set fields of the record or place the runner, then call sendVerify, change the
// game state or touch the finish line, and read the result from the record.
class RunRecordTest : public RunCoreTest {
protected:
    void SetUp() override {
        RunCoreTest::SetUp();
        // Set before the game is built, so a time read during the build is already the fixed one.
        IsoTime::SetClock([] { return Noon(); });
        BuildGame();
        Step();
        record = FinishTrigger::Instance();
        ASSERT_NE(record, nullptr);
        player = RefHolder::Instance()->thePlayer.get();
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        // The clock is shared by all tests, so it has to be reset here. It goes before the base
        // teardown because a test may have installed a lambda that refers to its own locals, which
        // no longer exist at this point.
        IsoTime::SetClock(nullptr);
        RunCoreTest::TearDown();
    }
    void PlaceRunner(float z) {
        engine::Vec3 p = player->transform().position();
        p.z = z;
        player->transform().SetPosition(p);
    }

    FinishTrigger* record = nullptr;
    engine::GameObject* player = nullptr;
};

// Checks the record's layout key by key. The walk compares positions, so it holds only while the
// Json type keeps keys in the order they were added; a type that sorts them would fail.
TEST_F(RunRecordTest, RecordHasItsKeysInOrderWithTheirTypes) {
    record->heartDamage = 3;
    // The same item twice, to show that repeats are kept and not merged.
    record->itemsDrop = {505, 505};
    record->sessionStartTime = IsoTime::UtcNow();
    // Worn items are read from the stored preferences during the send. The hat's −1 means nothing
    // is worn there, so clothItemIds lists only 201 and 601.
    engine::Prefs::SetInt("Equipped_Shirt", 201);
    engine::Prefs::SetInt("Equipped_Gun", 601);
    engine::Prefs::SetInt("Equipped_Hat", -1);
    record->sendVerify();
    const Json& sent = record->lastRecord();

    struct Key {
        const char* name;
        Json::value_t type;
    };
    using T = Json::value_t;
    // Integers and floats are separate types here, so a distance must be sent as a float even when
    // it is a whole number.
    const Key keys[] = {
        {"heartStart", T::number_integer},  {"heartEnd", T::number_integer},   {"heartBorn", T::number_integer},
        {"heartDamage", T::number_integer}, {"heartLost", T::number_integer},  {"heartPickUp", T::number_integer},
        {"distanceTrue", T::number_float},  {"distancePlay", T::number_float}, {"distanceNet", T::number_float},
        {"distanceSum", T::number_float},   {"coinEnd", T::number_integer},    {"coinRun", T::number_integer},
        {"coinGreen", T::number_integer},   {"coinRed", T::number_integer},    {"coinYellow", T::number_integer},
        {"coinWhite", T::number_integer},   {"magnetUsed", T::number_integer}, {"bootsUsed", T::number_integer},
        {"starUsed", T::number_integer},    {"tntUsed", T::number_integer},    {"wingsUsed", T::number_integer},
        {"sessionStartTime", T::string},    {"sessionEndTime", T::string},     {"mapRank", T::null},
        {"level", T::number_integer},       {"itemsDrop", T::array},           {"character", T::string},
        {"clothItemIds", T::array},
    };
    // Must stop the test on a mismatch, because the loop below indexes keys by the record's own
    // entries and would run past the array if the record were longer.
    ASSERT_EQ(sent.size(), std::size(keys));
    size_t i = 0;
    for (auto it = sent.begin(); it != sent.end(); ++it, ++i) {
        SCOPED_TRACE(keys[i].name);
        EXPECT_EQ(it.key(), keys[i].name);
        EXPECT_EQ(it.value().type(), keys[i].type);
    }
    EXPECT_EQ(sent["heartDamage"], 3);
    // The loss is sent as a negative number: 3 hearts of damage give −3.
    EXPECT_EQ(sent["heartLost"], -3);
    EXPECT_EQ(sent["itemsDrop"], Json::parse("[505, 505]"));
    EXPECT_EQ(sent["clothItemIds"], Json::parse("[201, 601]"));
    EXPECT_EQ(sent["character"], "Tovik");
    EXPECT_EQ(sent["sessionStartTime"], "2026-12-20T12:00:00.1234567Z");
    EXPECT_EQ(sent["sessionEndTime"], "2026-12-20T19:00:00.1234567Z") << "the end time is 7 hours ahead, still Z";
}

// The hours ahead are added before the text is made, so the date rolls over with them: 20:00 on 31
// December plus 7 hours is 03:00 on 1 January of the next year. In the leap year 2024, 28 February
// 23:59 leads to the 29th. A time without a fraction still prints seven zeros.
TEST_F(RunRecordTest, TimeTextKeepsSevenDigitsAndRollsOverTheDay) {
    struct Case {
        IsoTime::Clock::time_point at;
        int hoursAhead;
        const char* text;
    };
    const Case cases[] = {
        {sys_days{year{2026} / December / 20} + hours{6} + minutes{12} + seconds{34} +
             duration_cast<IsoTime::Clock::duration>(duration<long long, std::ratio<1, 10'000'000>>{5'678'901}),
         0, "2026-12-20T06:12:34.5678901Z"},
        {sys_days{year{2026} / December / 31} + hours{20}, 7, "2027-01-01T03:00:00.0000000Z"},
        {sys_days{year{2024} / February / 28} + hours{23} + minutes{59}, 7, "2024-02-29T06:59:00.0000000Z"},
    };
    for (const Case& c : cases) {
        // Holds the current case by reference, so each round installs its own clock before asking
        // for the time.
        IsoTime::SetClock([&] { return c.at; });
        EXPECT_EQ(IsoTime::UtcNow(c.hoursAhead), c.text);
    }
}

TEST_F(RunRecordTest, DistancesHeartsAndTheColliderAtSend) {
    engine::LogCapture log;
    record->heartStart = 3;
    // No Step follows, so sendVerify has to read the runner's position itself at the moment of
    // sending.
    PlaceRunner(1234.5f);
    PlayerInfo* info = player->GetComponent<PlayerInfo>();
    info->life = 2;
    record->sendVerify();
    // No checkpoint offset yet in this scene: distanceTrue is the track position.
    EXPECT_FLOAT_EQ(record->distanceTrue, 1234.5f);
    // 3 more than distanceTrue, with heartStart at 3.
    EXPECT_FLOAT_EQ(record->distancePlay, 1237.5f);
    EXPECT_EQ(record->heartEnd, 2);
    // The send switches off the runner's collider, the same one that the finish line reacts to.
    EXPECT_FALSE(player->GetComponent<engine::Collider>()->enabled());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "🏁 Player reached the finish line!"));
}

// Coins and hits add small steps to two running sums, which are added to the distance when the run
// ends: coins go to distanceSum, hits to distanceNet.
TEST_F(RunRecordTest, AccumulatorsWriteTheirSumsAtGameOverAndWin) {
    music* coins = music::Instanace();
    SoundFxExtra* hits = SoundFxExtra::Instance();
    ASSERT_TRUE(coins && hits);
    struct Coin {
        float z;
        float step;
    };
    // The step a coin adds grows with the runner's position, and 2,500 still belongs to the lowest
    // step. The five coins together make 0.01 + 0.01 + 0.02 + 0.03 + 0.05 = 0.12.
    const Coin collected[] = {{100.f, 0.01f}, {2500.f, 0.01f}, {2600.f, 0.02f}, {6000.f, 0.03f}, {9000.f, 0.05f}};
    float expected = 0.f;
    for (const Coin& c : collected) {
        PlaceRunner(c.z);
        coins->musicPlay();
        expected += c.step;
        EXPECT_FLOAT_EQ(coins->summary, expected) << c.z;
    }
    hits->ReducePitch();
    hits->ReducePitch();
    EXPECT_FLOAT_EQ(record->distanceSum, 0.f) << "nothing written before the run ends";

    // Moved after the last coin, so the results show that the distance is taken at the end of the
    // run: 500 + 0.12 and not 9,000 + 0.12.
    PlaceRunner(500.f);
    GameManager::Instance()->SetGameState(GameState::Playing);
    GameManager::Instance()->SetGameState(GameState::GameOver);
    EXPECT_FLOAT_EQ(record->distanceSum, 500.f + expected);
    EXPECT_FLOAT_EQ(record->distanceNet, 500.f + 2 * RunRecordSteps::kHitStep);

    // A continue keeps both sums; the next end writes them again.
    PlaceRunner(800.f);
    GameManager::Instance()->SetGameState(GameState::Playing);
    GameManager::Instance()->SetGameState(GameState::Winning);
    // The second end overwrites the first: 800 + 0.12, with nothing left of the earlier 500.
    EXPECT_FLOAT_EQ(record->distanceSum, 800.f + expected);
    EXPECT_FLOAT_EQ(record->distanceNet, 800.f + 2 * RunRecordSteps::kHitStep);
}

// Calls the trigger handler directly, with no physics involved, so the test alone decides which
// collider touches the line.
TEST_F(RunRecordTest, TouchingTheFinishLineWinsAndSends) {
    engine::GameObject* line = world.Find("FinishLine");
    ASSERT_NE(line, nullptr);
    GameManager::Instance()->SetGameState(GameState::Playing);
    // The line's own collider serves as the foreign one here; it must neither change the state nor
    // start a send.
    record->OnTriggerEnter(*line->GetComponent<engine::Collider>());  // not the runner
    EXPECT_EQ(GameManager::Instance()->CurrentState(), GameState::Playing);
    EXPECT_EQ(record->sendState(), FinishTrigger::SendState::None);

    record->OnTriggerEnter(*player->GetComponent<engine::Collider>());
    EXPECT_EQ(GameManager::Instance()->CurrentState(), GameState::Winning);
    // The one touch does both: the state is already Winning and the send is open when the call
    // returns.
    EXPECT_EQ(record->sendState(), FinishTrigger::SendState::InFlight);
}

}  // namespace
}  // namespace game::testing
