// The shared process's writer: calls that wait together run in one
// transaction, each in a savepoint of its own, and each caller learns its
// own answer only once the group is committed; a group that cannot begin or
// that SQLite ends part-way is run again call by call, so nothing a caller
// was told is lost.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "apps/services/StoreWriter.h"
#include "server/Database.h"

namespace server::testing {
namespace {

struct StoreWriterTest : ::testing::Test {
    StoreWriterTest() {
        fs::create_directories(dir);
        db = Database::Open(file);
        db->Exec("CREATE TABLE rows (n INTEGER PRIMARY KEY)");
        writer = std::make_unique<services::StoreWriter>(*db, lock, 128);
    }
    ~StoreWriterTest() override {
        writer.reset();
        db.reset();
        fs::remove_all(dir);
    }
    void Insert(Database& on, int n) { on.Prepare("INSERT INTO rows (n) VALUES (?)").Bind(1, n).Run(); }
    // Whether row n is committed, as another connection reads the file.
    bool Committed(int n) {
        auto reader = Database::OpenReader(file);
        auto& s = reader->Prepare("SELECT 1 FROM rows WHERE n = ?").Bind(1, n);
        const bool found = s.Step();
        s.Reset();
        return found;
    }
    // Holds the writer in a call of its own until the returned promise is
    // set, so that the calls made meanwhile all wait and form one group.
    std::promise<void> Gate() {
        std::promise<void> open;
        std::future<void> inside = gateEntered.get_future();
        gate = std::thread([this, f = open.get_future().share()] {
            writer->Write([&] {
                gateEntered.set_value();
                f.wait();
                return 0;
            });
        });
        inside.wait();
        return open;
    }
    void WaitForQueue(size_t calls) {
        while (writer->counts().waiting < calls) std::this_thread::yield();
    }

    fs::path dir = FreshDir("writer");
    fs::path file = dir / "store.db";
    std::mutex lock;
    std::unique_ptr<Database> db;
    std::unique_ptr<services::StoreWriter> writer;
    std::promise<void> gateEntered;
    std::thread gate;
};

TEST_F(StoreWriterTest, WaitingCallsCommitTogetherAndAFailedOneUndoesOnlyItsOwn) {
    std::promise<void> open = Gate();
    constexpr int kCalls = 8;
    constexpr int kThrows = 3, kRefuses = 5;
    std::vector<std::thread> callers;
    std::vector<int> answers(kCalls, -1);
    std::vector<char> seenCommitted(kCalls, false), threw(kCalls, false);  // not vector<bool>: one byte per thread
    for (int i = 0; i < kCalls; ++i)
        callers.emplace_back([&, i] {
            try {
                answers[i] = writer->Write([&] {
                    Insert(*db, i);
                    if (i == kThrows) throw std::runtime_error("a call that fails");
                    if (i == kRefuses) {
                        // A refusal: its own transaction ends without a commit.
                        Database::Transaction tx(*db);
                        Insert(*db, 100 + i);
                        return -2;
                    }
                    return i * 10;
                });
                // Told only once it is in the file.
                seenCommitted[i] = Committed(i);
            } catch (const std::runtime_error& e) {
                threw[i] = e.what() == std::string("a call that fails");
                EXPECT_TRUE(threw[i]) << e.what();
            }
        });
    WaitForQueue(kCalls);
    open.set_value();
    for (auto& t : callers) t.join();
    gate.join();

    for (int i = 0; i < kCalls; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(threw[i] != 0, i == kThrows);
        if (i == kThrows) {
            EXPECT_FALSE(Committed(i)) << "the failed call's change is undone";
            continue;
        }
        EXPECT_EQ(answers[i], i == kRefuses ? -2 : i * 10) << "each caller gets its own answer";
        EXPECT_TRUE(seenCommitted[i]) << "answered before its commit";
    }
    EXPECT_FALSE(Committed(100 + kRefuses)) << "the refused part is undone";
    EXPECT_TRUE(Committed(kRefuses)) << "the rest of the refusing call stays";
    const auto counts = writer->counts();
    EXPECT_EQ(counts.groups, 1);
    EXPECT_EQ(counts.groupedCalls, kCalls);
}

// SQLite ends a transaction by itself after some failures (a full disk, an
// I/O error); here a call does so. The calls before it in the group must not
// be lost: every call runs again alone and is committed.
TEST_F(StoreWriterTest, AGroupEndedPartWayRunsEachCallAgainAlone) {
    std::promise<void> open = Gate();
    constexpr int kCalls = 4, kEnds = 2;
    std::vector<int> runs(kCalls, 0);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCalls; ++i) {
        callers.emplace_back([&, i] {
            writer->Write([&] {
                ++runs[i];
                Insert(*db, i);
                if (i == kEnds && db->InTransaction()) db->Exec("ROLLBACK");
                return true;
            });
        });
        WaitForQueue(i + 1);  // the group in the order of i
    }
    WaitForQueue(kCalls);
    open.set_value();
    for (auto& t : callers) t.join();
    gate.join();
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_TRUE(Committed(i)) << i;
        EXPECT_EQ(runs[i], i <= kEnds ? 2 : 1) << i;
    }
    EXPECT_EQ(writer->counts().groups, 0) << "no group was committed";
}

// Another program holds the file's write lock: the group cannot begin, and
// each call waits for the lock and fails as a lone writer's call does; once
// the lock is free, writes go through again.
TEST_F(StoreWriterTest, AGroupThatCannotBeginAnswersEachCallAsALoneWriter) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::promise<void> open = Gate();
    constexpr int kCalls = 3;
    std::vector<char> refused(kCalls, false);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCalls; ++i)
        callers.emplace_back([&, i] {
            try {
                writer->Write([&] {
                    Database::Transaction tx(*db);
                    Insert(*db, i);
                    tx.Commit();
                    return true;
                });
            } catch (const DatabaseError& e) {
                refused[i] = e.code == SQLITE_BUSY;
            }
        });
    WaitForQueue(kCalls);
    open.set_value();
    for (auto& t : callers) t.join();
    gate.join();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_TRUE(refused[i]) << i;
        EXPECT_FALSE(Committed(i)) << i;
    }
    writer->Write([&] {
        Insert(*db, 9);
        return true;
    });
    EXPECT_TRUE(Committed(9));
}

// The building block: a transaction inside an open one is a savepoint of it.
TEST_F(StoreWriterTest, ATransactionInsideAnotherIsASavepointOfIt) {
    {
        Database::Transaction outer(*db);
        Insert(*db, 1);
        {
            Database::Transaction kept(*db);
            Insert(*db, 2);
            kept.Commit();
        }
        {
            Database::Transaction undone(*db);
            Insert(*db, 3);
        }
        EXPECT_TRUE(db->InTransaction()) << "the inner ones end only themselves";
        EXPECT_FALSE(Committed(2)) << "an inner commit waits for the outer one";
        outer.Commit();
    }
    EXPECT_TRUE(Committed(1));
    EXPECT_TRUE(Committed(2));
    EXPECT_FALSE(Committed(3));
    {
        Database::Transaction outer(*db);
        Database::Transaction inner(*db);
        Insert(*db, 4);
        inner.Commit();
    }
    EXPECT_FALSE(Committed(4)) << "an outer rollback takes the inner commit with it";
}


// Upgrades of several players in one group: the leaderboard document is built
// once, before the group's COMMIT, and shows every committed change and none
// of a refused call.
struct GroupedFunctionsTest : ServerFixture {};

TEST_F(GroupedFunctionsTest, TheLeaderboardDocumentShowsEveryCallOfTheGroup) {
    const std::vector<std::string> names = {"ana", "ben", "cid"};
    std::vector<std::string> uids;
    for (const auto& n : names) {
        uids.push_back(NewPlayer(n));
        engine::Json doc = Player(uids.back());
        doc["coin"] = n == "ben" ? 0 : 1000000;  // ben's upgrade is refused
        services->store().PutDocument("players", uids.back(), doc);
    }
    auto levels = [&] {
        std::map<std::string, int> out;
        auto board = services->store().GetDocument("New_Leaderboard", "LeaderboardList");
        if (board)
            for (const auto& row : (*board)["players"]) out[row.value("username", "")] = row.value("level", -1);
        return out;
    };
    const auto before = levels();
    ASSERT_EQ(before.size(), names.size());

    std::mutex storeLock;
    std::promise<void> entered, open;
    services::StoreWriter writer(services->store().db(), storeLock, 128,
                                 [&] { services->functions().WriteLeaderboardIfStale(); });
    std::thread gate([&, f = open.get_future()] {
        writer.Write([&] {
            entered.set_value();
            f.wait();
            return 0;
        });
    });
    entered.get_future().wait();
    std::vector<std::thread> callers;
    std::vector<char> ok(names.size(), false);
    for (size_t i = 0; i < names.size(); ++i)
        callers.emplace_back([&, i] {
            ok[i] = writer.Write([&] {
                return services->CallFor(GameFunctions::kGameRegion, "upgradeSkill",
                                         uids[i], engine::Json{{"upgradeSkill", "wings"}});
            }).ok();
        });
    while (writer.counts().waiting < names.size()) std::this_thread::yield();
    open.set_value();
    for (auto& t : callers) t.join();
    gate.join();
    EXPECT_EQ(writer.counts().groups, 1);
    EXPECT_TRUE(ok[0] && !ok[1] && ok[2]);
    const auto after = levels();
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(after.at(names[i]), before.at(names[i]) + (ok[i] ? 1 : 0)) << names[i];
        EXPECT_EQ(after.at(names[i]), Player(uids[i]).value("level", -1)) << names[i];
    }
}

}  // namespace
}  // namespace server::testing
