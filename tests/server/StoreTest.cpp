/*
 * Opens the embedded services over damaged, locked and healthy database files, then checks what
 * documents and the dump give back. The fixture's services object holds the file: resetting it
 * lets a test tamper with the file, and Open starts again in the same directory. The open report
 * then tells whether the old file was set aside and why. The later tests go through the services'
 * asynchronous calls and compare the results with the store beneath them.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "ServerFixture.h"
#include "engine/core/Log.h"

namespace server::testing {
namespace {

using engine::Json;

// Reads in binary mode so that bytes compare unchanged. A file that cannot be opened gives an
// empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct StoreTest : ServerFixture {
    // Lists the databases set aside in the directory. Finding the prefix at position 0 means the
    // name starts with it. The -wal and -shm companions are left out, so one store set aside
    // counts once.
    std::vector<fs::path> KeptAside() {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("services.db.bad-", 0) == 0 &&
                e.path().filename().string().find("-wal") == std::string::npos &&
                e.path().filename().string().find("-shm") == std::string::npos)
                out.push_back(e.path());
        return out;
    }
};

TEST_F(StoreTest, ACorruptFileIsKeptAsideAndAFreshStoreStarts) {
    // The services must let go of the file before it is replaced.
    services.reset();
    // The side files go too, since a leftover log belongs to the old database and would not match
    // the new content. Removing a file that is not there is no error.
    for (const char* side : {"services.db", "services.db-wal", "services.db-shm"}) fs::remove(dir / side);
    const std::string garbage = std::string("this is no database at all ") + std::string(5000, 'x');
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before Open reads them.
    std::ofstream(dir / "services.db", std::ios::binary) << garbage;
    // Must exist before Open, which logs the recovery while it runs.
    engine::LogCapture log;
    Open();
    EXPECT_TRUE(services->openReport().recovered);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot be used"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, services->openReport().keptAside.string()));
    auto kept = KeptAside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadAll(kept[0]), garbage) << "the old file is kept as it was";
    // The fresh store works and has the developer account again.
    EXPECT_EQ(services->store().AccountCount(), 1);
    EXPECT_TRUE(SignUp("new@example.org", "secret1").ok());
}

TEST_F(StoreTest, AFileLockedByAnotherProgramIsKeptAsideToo) {
    services.reset();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "services.db").c_str(), &other), SQLITE_OK);
    // Leaving WAL mode first matters: there an exclusive transaction would still let readers in,
    // while with a rollback journal it shuts them out as well. The mode can change only while no
    // other connection has the file, hence the reset above.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; CREATE TABLE t(x);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    Open();
    EXPECT_TRUE(services->openReport().recovered);
    EXPECT_NE(services->openReport().reason.find("locked"), std::string::npos) << services->openReport().reason;
    // The other connection still holds its lock here, so this sign-up shows that the new store
    // does not depend on the locked file.
    EXPECT_TRUE(SignUp("new@example.org", "secret1").ok());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST_F(StoreTest, AHealthyFileIsOpenedAsItIs) {
    ASSERT_TRUE(SignUp("kept@example.org", "secret1").ok());
    Open();
    EXPECT_FALSE(services->openReport().recovered);
    EXPECT_TRUE(KeptAside().empty());
    // The account made before the second Open is found, so the data was carried over.
    EXPECT_TRUE(services->store().FindByEmail("kept@example.org"));
}

TEST_F(StoreTest, DocumentsReadAddAndGuardTheServersCollections) {
    auto missing = Await<engine::DocumentSnapshot>([&](auto cb) { services->GetDocument("players", "nobody", cb); });
    // A missing document is a successful answer with exists false and empty data, not an error.
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing.value.exists);
    EXPECT_TRUE(missing.value.data.empty());

    // The developer test component adds a sample to "players" under a new id.
    Json sample = {{"username", "Sample"}, {"score", 4321}, {"isVIP", false},
                   {"timestamp", engine::DocumentStore::Timestamp(std::chrono::system_clock::now())}};
    auto added = Await<std::string>([&](auto cb) { services->AddDocument("players", sample, cb); });
    ASSERT_TRUE(added.ok());
    auto again = Await<std::string>([&](auto cb) { services->AddDocument("players", sample, cb); });
    EXPECT_NE(added.value, again.value);
    auto read = Await<engine::DocumentSnapshot>([&](auto cb) { services->GetDocument("players", added.value, cb); });
    ASSERT_TRUE(read.value.exists);
    EXPECT_EQ(read.value.data, sample);
    // Sorted keys would put "isVIP" first.
    EXPECT_EQ(read.value.data.begin().key(), "username") << "key order kept";

    // Only the server functions write player documents and the leaderboard.
    for (const char* c : {"players", "New_Leaderboard"}) {
        // Compared after the refused write, to show that it changed nothing at all.
        const std::string before = Snapshot();
        auto set = Await<engine::NoValue>([&](auto cb) { services->SetDocument(c, "x", Json{{"coin", 1}}, false, cb); });
        EXPECT_TRUE(set.faulted()) << c;
        EXPECT_EQ(Snapshot(), before) << c;
    }
    ASSERT_TRUE(Await<engine::NoValue>([&](auto cb) { services->SetDocument("notes", "n", Json{{"a", 1}, {"b", 2}}, false, cb); }).ok());
    // The flag true merges: {a:1, b:2} with {b:3} gives {a:1, b:3}. Without it the document would
    // be replaced and a would be lost.
    ASSERT_TRUE(Await<engine::NoValue>([&](auto cb) { services->SetDocument("notes", "n", Json{{"b", 3}}, true, cb); }).ok());
    EXPECT_EQ(*services->store().GetDocument("notes", "n"), (Json{{"a", 1}, {"b", 3}}));
    auto check = Await<engine::DependencyStatus>([&](auto cb) { services->CheckAndFixDependencies(cb); });
    EXPECT_EQ(check.value, engine::DependencyStatus::Available);
}

TEST_F(StoreTest, TheDumpShowsTheAccountsAndTheSignedInPlayersDocument) {
    Json none = services->Dump();
    // The one account is the developer's, which a fresh store has from the start.
    EXPECT_EQ(none["accountCount"], 1);
    EXPECT_TRUE(none["signedIn"].is_null());
    // NewPlayer leaves the player signed in, so the dump has a user and a document to show, and
    // the account count goes from 1 to 2.
    const std::string uid = NewPlayer("Alice");
    Json dump = services->Dump();
    EXPECT_EQ(dump["accountCount"], 2);
    EXPECT_EQ(dump["signedIn"]["userId"], uid);
    EXPECT_EQ(dump["playerDocument"]["username"], "Alice");
}

}  // namespace
}  // namespace server::testing
