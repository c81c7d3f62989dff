/*
 * Sends run records to verifyRun_test and checks what reaches the stored player, the leaderboard
 * and the reply. One consistent record is the base, and the tests change selected fields of it to
 * see which contradictions are refused. A second fixture puts a fault-injecting wrapper between
 * the test and the same services, so calls can fail, lose their reply or answer late. The retry
 * tests need the very same record sent again, because a record built anew has a new start time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "engine/services/InstrumentedFunctions.h"

namespace server::testing {
namespace {

using engine::FaultMode;
using engine::Json;
using Clock = std::chrono::system_clock;

// The game's time text: seven fractional digits and a Z.
std::string TimeText(Clock::time_point t) {
    // Whole seconds are cut off first and the rest is counted in units of 100 ns, which gives
    // seven digits: a rest of 0.25 s is 250,000,000 ns, or 2,500,000 units, printed as .2500000Z.
    const auto secs = std::chrono::time_point_cast<std::chrono::seconds>(t);
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(t - secs).count() / 100;
    std::time_t tt = Clock::to_time_t(secs);
    std::tm tm{};
    // Breaks the time down in UTC, as the closing Z says, whatever time zone the machine has.
    gmtime_r(&tt, &tm);
    char buf[64];
    // tm counts years from 1900 and months from 0, hence the additions. The %07 keeps leading
    // zeros, without which a small fraction would read as a larger one.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long long>(ticks));
    return buf;
}

struct RunRecordTest : ServerFixture {
    // The new player stays signed in, so the calls of the tests run as uid.
    RunRecordTest() { uid = NewPlayer("Runner"); }

    // Two minutes of running to track position 2,990 at the game over, four
    // hits, 120 road coins and one chest of 1,000 coins with a drop.
    Json Record(Clock::time_point start = Clock::now() - std::chrono::seconds(120)) const {
        const auto& t = ServerTables::Game();
        const double z = 2990;
        Json r = Json::object();
        r["heartStart"] = 6;
        r["heartEnd"] = 2;
        r["heartBorn"] = 2;
        r["heartDamage"] = 4;
        // The lost lives are the damage with its sign turned, and they also match the ends: 2 - 6
        // = -4. Changing one of these fields alone makes the record contradict itself.
        r["heartLost"] = -4;
        r["heartPickUp"] = 1;
        r["distanceTrue"] = 3000.25;
        // The play distance lies 6 above the true one. A test that moves one must move both, or
        // the record is refused for the gap and not for the length.
        r["distancePlay"] = 3006.25;
        // Both integrity values start from the same track position z. This one adds a step per hit
        // and the next a step per road coin, 100 of tier 1 and 20 of tier 2, so taking the steps
        // off again gives 2,990 from either.
        r["distanceNet"] = z + 4 * t.HitAccumulatorStep();
        r["distanceSum"] = z + 100 * t.CoinAccumulatorStep(1) + 20 * t.CoinAccumulatorStep(2);
        // The 1,000 chest coins and 100 green ones leave 40 for the 20 yellow coins, two each.
        // coinRun counts pieces, not worth: 100 + 20 = 120.
        r["coinEnd"] = 1140;
        r["coinRun"] = 120;
        r["coinGreen"] = 100;
        r["coinRed"] = 0;
        r["coinYellow"] = 20;
        r["coinWhite"] = 0;
        r["magnetUsed"] = 1;
        r["bootsUsed"] = 0;
        r["starUsed"] = 2;
        r["tntUsed"] = 0;
        r["wingsUsed"] = 1;
        r["sessionStartTime"] = TimeText(start);
        // The end is written seven hours ahead of the clock used for the start, so this run lasts
        // 120 seconds although the two texts lie further apart. Tests that set their own end add
        // the same seven hours.
        r["sessionEndTime"] = TimeText(start + std::chrono::seconds(120) + std::chrono::hours(7));
        r["mapRank"] = nullptr;
        r["level"] = 1;
        r["itemsDrop"] = Json::array({505});
        r["character"] = "Tovik";
        r["clothItemIds"] = Json::array();
        return r;
    }
    engine::ServiceResult<Json> Send(const Json& record) { return Call("verifyRun_test", record); }

    std::string uid;
};

TEST_F(RunRecordTest, APlausibleRunIsAppliedToTheProfileAndTheLeaderboard) {
    auto r = Send(Record());
    ASSERT_TRUE(r.ok()) << FirstMessage(r);
    Json doc = Player(uid);
    EXPECT_EQ(doc["coin"], 100000 + 1140);
    EXPECT_DOUBLE_EQ(doc["highestDistance"].get<double>(), 3000.25);
    EXPECT_EQ(doc["bag"]["wing"], Json::array({505}));
    auto board = services->store().GetDocument("New_Leaderboard", "LeaderboardList");
    ASSERT_TRUE(board);
    // The leaderboard holds the whole number, while the profile keeps the fraction, 3000.25.
    EXPECT_EQ((*board)["players"][0]["highestDistance"], 3000);
    EXPECT_EQ((*board)["players"][0]["username"], "Runner");

    // A shorter run later keeps the best distance.
    Json shorter = Record(Clock::now() - std::chrono::seconds(60));
    // The gap of 6 between the distances is kept, and the coins are cut to 100 green ones worth
    // 100. The two integrity values are zero here, and the record is still expected to pass. Its
    // end lies about a minute ahead of now, which is also accepted, unlike the two hours in the
    // refusal cases.
    shorter["distanceTrue"] = 2500.0;
    shorter["distancePlay"] = 2506.0;
    shorter["distanceNet"] = 0;
    shorter["distanceSum"] = 0;
    shorter["coinYellow"] = 0;
    shorter["coinRun"] = 100;
    shorter["coinEnd"] = 100;
    shorter["itemsDrop"] = Json::array();
    // The message after << is evaluated only if the assertion fails, so on success the record is
    // sent once and the coins grow by 100 once.
    ASSERT_TRUE(Send(shorter).ok()) << FirstMessage(Send(shorter));
    EXPECT_DOUBLE_EQ(Player(uid)["highestDistance"].get<double>(), 3000.25);
    EXPECT_EQ(Player(uid)["coin"], 100000 + 1140 + 100);
}

TEST_F(RunRecordTest, ImplausibleRecordsAreRefusedAndChangeNothing) {
    using Edit = std::function<void(Json&)>;
    // Makes an edit that replaces one field. Cases that must change several fields together use a
    // lambda of their own.
    auto set = [](const char* key, Json value) -> Edit { return [=](Json& r) { r[key] = value; }; };
    struct Case {
        const char* why;  // the reason the reply gives
        Edit edit;
    };
    const auto now = Clock::now();
    // Each edit should break one rule and leave the others satisfied, so that the expected reason
    // is the one reported. One white coin, for example, also raises coinRun to 121 and coinEnd to
    // 1145, leaving only the band to object to. In the last integrity case both values move
    // together, so they fail on their size and not on disagreement. 4294967296 is 2^32, which
    // would become 0 if it were cut to 32 bits.
    const Case cases[] = {
        {"the distance is too far", [](Json& r) { r["distanceTrue"] = 1e6; r["distancePlay"] = 1e6 + 6; }},
        {"the play distance", set("distancePlay", 3100.0)},
        {"the lost lives", set("heartLost", -3)},
        {"the lost lives", [](Json& r) { r["heartDamage"] = -1; r["heartLost"] = 1; }},
        {"more hearts picked up", set("heartPickUp", 3)},
        {"the starting lives", set("heartStart", 0)},
        {"the coin tiers", set("coinRun", 119)},
        {"coins of a band", [](Json& r) { r["coinWhite"] = 1; r["coinRun"] = 121; r["coinEnd"] = 1145; }},
        {"fewer coins than the road coins", set("coinEnd", 100)},
        {"more coins than the run can pay", set("coinEnd", 50000000)},
        {"more road coins than the road", [](Json& r) { r["coinGreen"] = 5000; r["coinRun"] = 5020; r["coinEnd"] = 6000; }},
        {"more drops than bosses", set("itemsDrop", Json(std::vector<int>(30, 505)))},
        {"a dropped item is not in the catalog", set("itemsDrop", Json::array({401}))},
        {"the level is not", set("level", 5)},
        {"a character the player does not own", set("character", "Dovrin")},
        {"an unknown character", set("character", "Nobody")},
        {"a worn item", set("clothItemIds", Json::array({101}))},
        {"the integrity values do not agree", set("distanceNet", 5000.0)},
        {"the integrity values lie beyond", [](Json& r) { r["distanceNet"] = 9000.4; r["distanceSum"] = 9001.4; }},
        {"the run ends before it starts", set("sessionEndTime", TimeText(now - std::chrono::hours(1) + std::chrono::hours(7)))},
        {"the run ends in the future", set("sessionEndTime", TimeText(now + std::chrono::hours(2) + std::chrono::hours(7)))},
        {"a session time is not", set("sessionStartTime", "yesterday")},
        {"\"heartStart\" is not a whole number", set("heartStart", 6.5)},
        {"\"coinEnd\" is not a whole number", set("coinEnd", "1140")},
        {"\"coinEnd\" is not a whole number", set("coinEnd", 4294967296LL)},
        {"\"coinRed\" is not a whole number", [](Json& r) { r.erase("coinRed"); }},
        {"\"itemsDrop\" is not a list", set("itemsDrop", 505)},
        {"\"mapRank\" is neither", set("mapRank", 3)},
    };
    for (const auto& c : cases) {
        // A fresh record for each case keeps one edit from leaking into the next.
        Json r = Record();
        c.edit(r);
        const std::string before = Snapshot();
        auto reply = Send(r);
        EXPECT_TRUE(reply.faulted()) << c.why;
        // The reason must follow the prefix directly, but it may be just the beginning of the full
        // message.
        EXPECT_NE(FirstMessage(reply).find(std::string("Run record refused: ") + c.why), std::string::npos)
            << c.why << " / " << FirstMessage(reply);
        EXPECT_EQ(Snapshot(), before) << c.why;
    }
    // The untouched record passes, so each case above failed on its own edit.
    EXPECT_TRUE(Send(Record()).ok());
}

// Hearts used from the stock count as picked up without being placed, and
// every wing landing (the biome warp's too) counts a TNT use.
TEST_F(RunRecordTest, HeartsFromTheStockAndTntAtEveryWingLandingPass) {
    Json player = Player(uid);
    // The stock is written straight into the stored profile, so the limit on pickups becomes 2 + 2
    // = 4: the first case meets it exactly and the second passes it by one.
    player["skills"]["heartAmount"] = 2;
    services->store().PutDocument("players", uid, player);
    struct Case {
        int heartPickUp, tntUsed;
        bool ok;
    };
    // heartBorn is 2 in the record: two from the track, two from the stock.
    for (const Case c : {Case{4, 3, true}, Case{5, 0, false}}) {
        SCOPED_TRACE(c.heartPickUp);
        // Shifting the start by the pickup count gives each case a start of its own, 124 and 125
        // seconds back, so they count as separate runs.
        Json r = Record(Clock::now() - std::chrono::seconds(120 + c.heartPickUp));
        r["heartPickUp"] = c.heartPickUp;
        r["tntUsed"] = c.tntUsed;
        auto reply = Send(r);
        EXPECT_EQ(reply.ok(), c.ok) << FirstMessage(reply);
        if (!c.ok) {
            EXPECT_NE(FirstMessage(reply).find("more hearts picked up"), std::string::npos);
        }
    }
}

// Adds a wrapper around the open services and logs what passes through it. The name and fault of a
// call are noted when it is made, a reply when it is given, so a lost reply shows up in calls and
// faults but not in replies. The inherited Send goes around the wrapper; only calls through tap
// meet faults.
struct FaultyRunTest : RunRecordTest {
    FaultyRunTest() {
        tap = std::make_shared<engine::InstrumentedFunctions>(services);
        tap->SetCallObserver(
            [this](const std::string& name, const std::optional<Json>&, std::optional<engine::FaultMode> fault) {
                calls.push_back(name);
                faults.push_back(fault ? engine::FaultModeName(*fault) : "none");
            });
        tap->SetReplyObserver([this](const std::string& name, bool ok, const Json&, const std::optional<engine::ServiceError>&) {
            replies.push_back(name + (ok ? ":ok" : ":fail"));
        });
    }
    // Sends through the tap; the answer, if any, within `frames` frames.
    std::optional<engine::ServiceResult<Json>> SendTapped(const Json& record, int frames = 5) {
        // The callback writes to this local, so frames must be large enough for a reply that is
        // still to come.
        std::optional<engine::ServiceResult<Json>> got;
        tap->Call(GameFunctions::kGameRegion, "verifyRun_test", record,
                  [&](const engine::ServiceResult<Json>& r) { got = r; });
        for (int i = 0; i < frames && !got; ++i) Frame();
        return got;
    }
    std::shared_ptr<engine::InstrumentedFunctions> tap;
    std::vector<std::string> calls, replies, faults;
};

TEST_F(FaultyRunTest, ARetryAfterALostReplyIsASuccessWithoutApplyingTwice) {
    // Built once and sent twice: the unchanged start time is what lets the second send be
    // recognised as the same run.
    const Json record = Record();
    tap->AddFault("verifyRun_test", 1, FaultMode::Lost);
    // 240 frames are two seconds, far more than the five that a normal answer is given.
    EXPECT_FALSE(SendTapped(record, 240)) << "a lost reply never arrives";
    EXPECT_EQ(Player(uid)["coin"], 101140) << "the call itself went through";
    auto retry = SendTapped(record);
    ASSERT_TRUE(retry && retry->ok());
    EXPECT_EQ(retry->value["duplicate"], true);
    EXPECT_EQ(Player(uid)["coin"], 101140);
    EXPECT_EQ(Player(uid)["bag"]["wing"], Json::array({505}));
    EXPECT_EQ(calls, (std::vector<std::string>{"verifyRun_test", "verifyRun_test"}));
    EXPECT_EQ(replies, (std::vector<std::string>{"verifyRun_test:ok"}));
}

TEST_F(FaultyRunTest, AFailedSendChangesNothingAndItsRetryIsApplied) {
    const Json record = Record();
    tap->AddFault("verifyRun_test", 2, FaultMode::Fail);
    const std::string before = Snapshot();
    for (int i = 0; i < 2; ++i) {
        auto failed = SendTapped(record);
        ASSERT_TRUE(failed && failed->faulted());
        ASSERT_TRUE(failed->error && failed->error->FirstUnderlying());
        EXPECT_EQ(failed->error->FirstUnderlying()->functionCode, engine::FunctionErrorCode::Unavailable);
    }
    // A failed call does not reach the services at all, unlike a lost one, which is carried out
    // and only loses its answer.
    EXPECT_EQ(Snapshot(), before);
    auto retry = SendTapped(record);
    ASSERT_TRUE(retry && retry->ok());
    // Nothing was recorded by the two failures, so the third send is a first application and
    // carries no duplicate mark.
    EXPECT_FALSE(retry->value.contains("duplicate"));
    EXPECT_EQ(Player(uid)["coin"], 101140);
    EXPECT_EQ(replies, (std::vector<std::string>{"verifyRun_test:fail", "verifyRun_test:fail", "verifyRun_test:ok"}));
}

TEST_F(FaultyRunTest, ALateReplyArrivesAfterItsSecondsAndOnlyTheNamedFunctionIsTouched) {
    tap->AddFault("verifyRun_test", 1, FaultMode::Late, 0.5);
    EXPECT_EQ(tap->pendingFaults("verifyRun_test"), 1);
    // Another function is not delayed.
    std::optional<engine::ServiceResult<Json>> rank;
    tap->Call(GameFunctions::kGameRegion, "getMyRank", std::nullopt, [&](const auto& r) { rank = r; });
    std::optional<engine::ServiceResult<Json>> got;
    tap->Call(GameFunctions::kGameRegion, "verifyRun_test", Record(), [&](const auto& r) { got = r; });
    // The fault is used up when the call is made, not when its late answer arrives.
    EXPECT_EQ(tap->pendingFaults("verifyRun_test"), 0);
    for (int i = 0; i < 55; ++i) Frame();  // 0.458 s
    EXPECT_TRUE(rank);
    EXPECT_FALSE(got);
    // 65 frames in all are 0.542 s, just past the delay of 0.5 s.
    for (int i = 0; i < 10; ++i) Frame();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok());
}

TEST_F(FaultyRunTest, RandomFaultsStrikeTheirSharesOfCallsFromTheirSeedAfterQueuedOnes) {
    constexpr int kCalls = 2000;
    using Faults = engine::InstrumentedFunctions::RandomFaults;
    // The three shares add up to 1.1. Refused settings return false, as does the negative share
    // below.
    EXPECT_FALSE(tap->SetRandomFaults(Faults{1, 0.5, 0.4, 0.2, 1.0})) << "shares above 1 together";
    EXPECT_FALSE(tap->SetRandomFaults(Faults{1, -0.1, 0, 0, 1.0}));
    // Seed 9, then the shares that fail, come late and get lost, then the delay of the late ones:
    // 0.1 s, or 12 frames.
    ASSERT_TRUE(tap->SetRandomFaults(Faults{9, 0.10, 0.05, 0.02, 0.1}));
    // A queued fault is used first and draws nothing.
    tap->AddFault("getMyRank", 1, FaultMode::Lost);
    int answered = 0, faulted = 0;
    for (int i = 0; i < kCalls; ++i)
        tap->Call(GameFunctions::kGameRegion, "getMyRank", std::nullopt, [&](const engine::ServiceResult<Json>& r) {
            ++answered;
            faulted += r.faulted();
        });
    Frame();
    // One frame brings the normal and the failed answers; the late ones still have 11 frames to
    // go.
    const int answeredAtOnce = answered;
    for (int i = 0; i < 30; ++i) Frame();  // 0.25 s: the late ones are in
    ASSERT_EQ(faults.size(), static_cast<size_t>(kCalls));
    EXPECT_EQ(faults.front(), "lost");
    std::map<std::string, int> count;
    for (const std::string& f : faults) ++count[f];
    // Within about four standard deviations of the shares.
    EXPECT_NEAR(count["fail"], 200, 55);
    EXPECT_NEAR(count["late"], 100, 40);
    // The 1 is the queued fault. The other 1,999 calls lose about 40, with a standard deviation
    // near 6.3, so four of them make about 25.
    EXPECT_NEAR(count["lost"], 1 + 40, 26);
    EXPECT_EQ(faulted, count["fail"]) << "only a failed call answers with a fault";
    EXPECT_EQ(answeredAtOnce, kCalls - count["late"] - count["lost"]);
    EXPECT_EQ(answered, kCalls - count["lost"]) << "a lost answer never comes";

    // The same seed draws the same faults; zero shares turn the mode off.
    const std::vector<std::string> first(faults.begin() + 1, faults.end());
    faults.clear();
    ASSERT_TRUE(tap->SetRandomFaults(Faults{9, 0.10, 0.05, 0.02, 0.1}));
    // Starts at 1 because the first call of the earlier round took the queued fault without a
    // draw, leaving 1,999 drawn faults to compare. No frames are needed, as faults are logged at
    // the call.
    for (int i = 1; i < kCalls; ++i) tap->Call(GameFunctions::kGameRegion, "getMyRank", std::nullopt, {});
    EXPECT_EQ(faults, first);
    faults.clear();
    ASSERT_TRUE(tap->SetRandomFaults(Faults{}));
    for (int i = 0; i < 100; ++i) tap->Call(GameFunctions::kGameRegion, "getMyRank", std::nullopt, {});
    EXPECT_EQ(std::count(faults.begin(), faults.end(), "none"), 100);
}

}  // namespace
}  // namespace server::testing
