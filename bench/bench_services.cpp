// Round trips through the embedded local services: one call of each server
// function, and one document read, from the call to its continuation (the
// answer arrives at step 4 of the next frame, so one World::Step of an empty
// world is part of each round trip). The store is a real file in a temporary
// data directory (WAL). Setup that a function needs to succeed again (items
// to sell, a level to upgrade from, a new account) is done outside the timing.
// Target: every median under 1 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "server/LocalServices.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

// One player world shared by the benchmarks below: a signed-in player "Bench", a second player
// "Other" to receive items, and the store behind them. State left by one benchmark is seen by the
// next, so each sets up the fields it depends on.
struct Bench {
    Bench() {
        world.MakeCurrent();
        dir = fs::temp_directory_path() / ("bench-services-" + std::to_string(::getpid()));
        // A directory left by an earlier process with the same id would bring its accounts along,
        // and the sign-ups below need fresh names.
        fs::remove_all(dir);
        server::LocalServicesOptions o;
        o.dataDir = dir;
        o.passwordIterations = 1000;
        o.createDeveloperAccount = false;
        services = server::LocalServices::Open(o);
        // The order matters. "Other" is account 1, so its username is "Other1", the recipient that
        // BM_SendItem names. "Bench" comes last, so email keeps its address for the later sign-in.
        other = NewPlayer("Other");
        uid = NewPlayer("Bench");
    }
    ~Bench() {
        // The services let go of the store before its directory is deleted.
        services.reset();
        fs::remove_all(dir);
    }
    // Steps frames until the continuation ran.
    template <class Start>
    void RoundTrip(Start start) {
        bool done = false;
        // The flag lives in this stack frame, which is sound because the loop does not return
        // before the continuation has run. A continuation that never comes would keep the loop
        // running forever. The generic parameter lets one callback take the result type of any
        // service call.
        start([&done](const auto&) { done = true; });
        while (!done) world.Step(1.0 / 120);
    }
    // Counts answers that are no success, so a benchmark that measures
    // refusals shows it ("refused" per iteration must be 0).
    void Call(const std::string& name, const std::optional<Json>& payload,
              const char* region = server::GameFunctions::kGameRegion) {
        RoundTrip([&](auto cb) {
            services->Call(region, name, payload, [this, cb](const engine::ServiceResult<Json>& r) {
                // The value is only looked at when the call itself succeeded. An answer without a
                // "success" field counts as a success.
                if (!r.ok() || r.value.value("success", true) == false) ++refused;
                cb(r);
            });
        });
    }
    std::string NewPlayer(const std::string& name) {
        std::string id;
        // The running number keeps addresses and usernames distinct even for equal names. The
        // member is overwritten by each new player.
        email = name + std::to_string(++accounts) + "@bench.local";
        RoundTrip([&](auto cb) {
            services->CreateUserWithEmailAndPassword(email, "bench-password", [&, cb](const auto& r) {
                id = r.value.userId;
                cb(r);
            });
        });
        Call("createPlayerData", Json{{"username", name + std::to_string(accounts)}});
        return id;
    }
    // Changes a player document directly in the store, without a server function and without a
    // frame. It reads the whole document, applies the change and writes it back, so fields not
    // touched keep their values. The document must exist; a null who means the shared player.
    void Edit(const std::function<void(Json&)>& change, const std::string* who = nullptr) {
        const std::string& id = who ? *who : uid;
        Json doc = *services->store().GetDocument("players", id);
        change(doc);
        services->store().PutDocument("players", id, doc);
    }

    engine::World world;
    fs::path dir;
    std::shared_ptr<server::LocalServices> services;
    std::string uid, other, email;
    int accounts = 0;
    long long refused = 0;
};

// The first call builds the players and the store. Each benchmark calls this before its timed
// loop, so that cost is never measured.
Bench& Shared() {
    static Bench b;
    b.world.MakeCurrent();
    return b;
}

// Measures refusals of one benchmark run as a difference, because the shared total also holds
// those of earlier runs. The destructor reports it after the loop, averaged over the iterations: 5
// refusals in 1000 iterations show as 0.005.
struct RefusalCounter {
    explicit RefusalCounter(benchmark::State& s) : state(s), start(Shared().refused) {}
    ~RefusalCounter() {
        state.counters["refused"] = benchmark::Counter(static_cast<double>(Shared().refused - start),
                                                       benchmark::Counter::kAvgIterations);
    }
    benchmark::State& state;
    long long start;
};

std::string TimeText(std::chrono::system_clock::time_point t) {
    auto secs = std::chrono::time_point_cast<std::chrono::seconds>(t);
    // The part below one second in steps of 100 ns, which gives seven digits: 0.1234567 s is
    // 123456700 ns, or 1234567 ticks.
    long long ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(t - secs).count() / 100;
    std::time_t tt = std::chrono::system_clock::to_time_t(secs);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ticks);
    return buf;
}

// A short plausible run with a start time of its own (so it is applied).
Json RunRecord(long long n) {
    // The run starts about a minute ago, so that its 50 seconds lie in the past. Each n moves the
    // start back by another 100 us: n = 3 gives 60.0003 s before now.
    auto start = std::chrono::system_clock::now() - std::chrono::seconds(60) - std::chrono::microseconds(n * 100);
    Json r = Json::object();
    for (const char* k : {"heartStart", "heartEnd"}) r[k] = 3;
    for (const char* k : {"heartBorn", "heartDamage", "heartLost", "heartPickUp"}) r[k] = 0;
    r["distanceTrue"] = 1000.0;
    r["distancePlay"] = 1003.0;
    r["distanceNet"] = 0;
    r["distanceSum"] = 0;
    r["coinEnd"] = 10;
    r["coinRun"] = 10;
    r["coinGreen"] = 10;
    for (const char* k : {"coinRed", "coinYellow", "coinWhite", "magnetUsed", "bootsUsed", "starUsed", "tntUsed",
                          "wingsUsed"})
        r[k] = 0;
    r["sessionStartTime"] = TimeText(start);
    // The end text is 7 h 0 min 50 s ahead of the start text: 50 s of play, plus an offset of
    // seven hours that only the end carries.
    r["sessionEndTime"] = TimeText(start + std::chrono::seconds(50) + std::chrono::hours(7));
    r["mapRank"] = nullptr;
    r["level"] = 1;
    r["itemsDrop"] = Json::array();
    r["character"] = "Tovik";
    r["clothItemIds"] = Json::array();
    return r;
}

void BM_DocumentRead(benchmark::State& state) {
    auto& b = Shared();
    RefusalCounter counter(state);
    for (auto _ : state)
        b.RoundTrip([&](auto cb) { b.services->GetDocument("players", b.uid, cb); });
}

void BM_GetMyRank(benchmark::State& state) {
    auto& b = Shared();
    RefusalCounter counter(state);
    for (auto _ : state) b.Call("getMyRank", std::nullopt);
}

void BM_Play(benchmark::State& state) {
    auto& b = Shared();
    RefusalCounter counter(state);
    for (auto _ : state) b.Call("play", Json{{"lifeInput", 2}});
}

void BM_SayHello(benchmark::State& state) {
    auto& b = Shared();
    RefusalCounter counter(state);
    for (auto _ : state) b.Call("sayHello", Json{{"name", "Tovik"}}, "us-central1");
}

void BM_CreditHandle(benchmark::State& state) {
    auto& b = Shared();
    RefusalCounter counter(state);
    // One edit is enough for the whole loop: each call takes a single credit, and the amount still
    // fits a signed 32-bit integer.
    b.Edit([](Json& d) { d["credit"] = 2000000000; });
    for (auto _ : state) b.Call("creditHandle", Json{{"credit", -1}});
}

void BM_VerifyRun(benchmark::State& state) {
    auto& b = Shared();
    RefusalCounter counter(state);
    b.Edit([](Json& d) {
        // Matches the level that RunRecord writes, whatever level an earlier benchmark left.
        d["level"] = 1;
        d["coin"] = 0;
    });
    long long n = 0;
    // The record is built inside the timed part, so its construction is included in the result.
    for (auto _ : state) b.Call("verifyRun_test", RunRecord(++n));
}

void BM_UpgradeSkill(benchmark::State& state) {
    auto& b = Shared();
    RefusalCounter counter(state);
    for (auto _ : state) {
        state.PauseTiming();
        // Put back before each call, so that every iteration upgrades from the same level with the
        // same coins.
        b.Edit([](Json& d) {
            d["level"] = 5;
            d["coin"] = 1000000;
        });
        state.ResumeTiming();
        b.Call("upgradeSkill", Json{{"upgradeSkill", "wings"}, {"amountChoice", nullptr}});
    }
    // The loop leaves its own level behind; the shared player goes back to level 1.
    b.Edit([](Json& d) { d["level"] = 1; });
}

void BM_BuyCharacter(benchmark::State& state) {
    auto& b = Shared();
    RefusalCounter counter(state);
    for (auto _ : state) {
        state.PauseTiming();
        b.Edit([](Json& d) {
            // Takes "Feblo" away again, so each iteration buys a character the player does not own
            // yet.
            d["characters"] = Json{{"Tovik", true}};
            d["coin"] = 1000000;
        });
        state.ResumeTiming();
        b.Call("buyCharacter", Json{{"characterName", "Feblo"}});
    }
}

void BM_BuyItem(benchmark::State& state) {
    auto& b = Shared();
    RefusalCounter counter(state);
    for (auto _ : state) {
        state.PauseTiming();
        b.Edit([](Json& d) {
            d["credit"] = 1000000;
            // Empties the list again, so earlier purchases do not pile up in the document and make
            // later iterations slower.
            d["bag"]["hat"] = Json::array();
        });
        state.ResumeTiming();
        b.Call("buyItem", Json{{"itemId", 101}});
    }
}

void BM_SellItem(benchmark::State& state) {
    auto& b = Shared();
    RefusalCounter counter(state);
    for (auto _ : state) {
        state.PauseTiming();
        // The sale uses up the item, so it is handed back each time.
        b.Edit([](Json& d) { d["bag"]["gun"] = Json::array({601}); });
        state.ResumeTiming();
        b.Call("sellItem", Json{{"itemId", 601}});
    }
}

void BM_SendItem(benchmark::State& state) {
    auto& b = Shared();
    RefusalCounter counter(state);
    for (auto _ : state) {
        state.PauseTiming();
        b.Edit([](Json& d) { d["bag"]["top"] = Json::array({201}); });
        // The recipient's list is cleared as well, otherwise it would grow by one item per
        // iteration.
        b.Edit([](Json& d) { d["bag"]["top"] = Json::array(); }, &b.other);
        state.ResumeTiming();
        b.Call("sendItem", Json{{"itemId", 201}, {"amount", 1}, {"recipientName", "Other1"}});
    }
}

void BM_CreatePlayerData(benchmark::State& state) {
    auto& b = Shared();
    RefusalCounter counter(state);
    static long long n = 0;  // accounts stay made across repetitions
    for (auto _ : state) {
        state.PauseTiming();
        b.services->SignOut();
        // Signing up is setup and stays untimed. No continuation is passed, and no frame is
        // stepped for its answer here.
        b.services->CreateUserWithEmailAndPassword("new" + std::to_string(++n) + "@bench.local", "bench-password",
                                                   nullptr);
        state.ResumeTiming();
        b.Call("createPlayerData", Json{{"username", "New" + std::to_string(n)}});
    }
    // The shared player signs in again for any benchmark that follows.
    b.RoundTrip([&](auto cb) { b.services->SignInWithEmailAndPassword(b.email, "bench-password", cb); });
}

// Five repetitions with only the aggregates printed, among them the median that the target refers
// to.
#define SERVICES_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true)

SERVICES_BENCH(BM_DocumentRead);
SERVICES_BENCH(BM_GetMyRank);
SERVICES_BENCH(BM_Play);
SERVICES_BENCH(BM_SayHello);
SERVICES_BENCH(BM_CreditHandle);
SERVICES_BENCH(BM_VerifyRun);
SERVICES_BENCH(BM_UpgradeSkill);
SERVICES_BENCH(BM_BuyCharacter);
SERVICES_BENCH(BM_BuyItem);
SERVICES_BENCH(BM_SellItem);
SERVICES_BENCH(BM_SendItem);
SERVICES_BENCH(BM_CreatePlayerData);

}  // namespace

BENCHMARK_MAIN();
