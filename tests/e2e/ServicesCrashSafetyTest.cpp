// The local services' store under a hard kill: a child process commits the
// next version of the signed-in player's document together with rows of
// another collection, in one transaction, and is killed with SIGKILL at
// seeded random points of it. Each time every row holds one version, the old
// or the new, and the game starts from the store (not from a fresh one kept
// aside) and reads that version's player document.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "e2e/HeadlessRun.h"
#include "e2e/KillChild.h"
#include "engine/core/Log.h"
#include "server/Database.h"
#include "server/LocalServices.h"
#include "server/LocalStore.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kKills = 200;
constexpr int kRows = 300;  // rows besides the player document: a commit of some 300 KB
constexpr int kIterations = 1000;  // the test account's key derivation; its cost is not under test

Json PlayerDocument(int version) {
    return {{"username", "Crash"}, {"coin", version}, {"life", 3},      {"rank", "E"},
            {"highestDistance", 0}, {"maxLife", 3},   {"level", 1},     {"filler", std::string(1000, 'p')}};
}

// Writes `version` into every row, the player document amid the others.
void PutVersion(server::LocalStore& store, const std::string& uid, int version) {
    for (int i = 0; i < kRows; ++i) {
        if (i == kRows / 2) store.PutDocument("players", uid, PlayerDocument(version));
        store.PutDocument("crashRows", "row-" + std::to_string(i),
                          Json{{"version", version}, {"text", std::string(1000, 'r')}});
    }
}

// The version every row holds, or none (with a failure) when they differ.
std::optional<int> StoredVersion(const fs::path& file) {
    auto db = server::Database::Open(file);
    server::LocalStore store(*db, kIterations);
    const auto user = store.CurrentUser();
    if (!user) {
        ADD_FAILURE() << "nobody signed in on the device";
        return std::nullopt;
    }
    const auto player = store.GetDocument("players", user->userId);
    if (!player || !(*player)["coin"].is_number_integer()) {
        ADD_FAILURE() << "no player document";
        return std::nullopt;
    }
    const int version = (*player)["coin"].get<int>();
    for (int i = 0; i < kRows; ++i) {
        const auto row = store.GetDocument("crashRows", "row-" + std::to_string(i));
        if (!row || (*row)["version"] != version) {
            ADD_FAILURE() << "row " << i << " holds " << (row ? (*row)["version"].dump() : "nothing")
                          << " beside version " << version;
            return std::nullopt;
        }
    }
    return version;
}

// The child: opens the store, tells the parent, commits the next version.
int CommitNextInChild(const fs::path& file, int readyFd) {
    engine::Log::SetStderr(false);
    auto db = server::Database::Open(file);
    server::LocalStore store(*db, kIterations);
    const auto user = store.CurrentUser();
    const auto player = user ? store.GetDocument("players", user->userId) : std::nullopt;
    if (!player) return 5;
    const int next = (*player)["coin"].get<int>() + 1;
    if (!e2e::SignalReady(readyFd)) return 3;
    server::Database::Transaction tx(*db);
    PutVersion(store, user->userId, next);
    tx.Commit();
    return 0;
}

class ServicesCrashSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = dir_ / "data";
        fs::create_directories(data_);
        file_ = data_ / server::LocalServices::kFileName;
        engine::Log::SetStderr(false);
        auto db = server::Database::Open(file_);
        server::LocalStore store(*db, kIterations);
        server::Database::Transaction tx(*db);
        const auto made = store.CreateAccount("crash@example.com", "crash-test", /*signIn=*/true);
        ASSERT_TRUE(made.user) << made.message;
        PutVersion(store, made.user->userId, 1);
        tx.Commit();
    }
    void TearDown() override { engine::Log::SetStderr(true); }

    long long CommitAndKillAfter(std::optional<std::chrono::microseconds> delay, bool* killed) {
        return e2e::RunChildAndKillAfter([this](int readyFd) { return CommitNextInChild(file_, readyFd); }, delay,
                                         killed);
    }

    // The runner on this data folder: the player document's version it read.
    // Its first start in the test is checked for leaks, as every run is.
    std::optional<int> GameVersion() {
        const Json d = e2e::GameDumpFrom(data_, dir_ / "dump.json", starts_++ == 0);
        for (const auto& entry : fs::directory_iterator(data_))
            EXPECT_EQ(entry.path().filename().string().find(".bad"), std::string::npos)
                << "the game set the store aside: " << entry.path();
        if (d.is_discarded() || !d.contains("server") || !d["server"]["playerDocument"].is_object()) {
            ADD_FAILURE() << "no player document in the dump";
            return std::nullopt;
        }
        return d["server"]["playerDocument"].value("coin", -1);
    }

    const e2e::TestFolder dir_{"services_crash"};
    fs::path data_, file_;
    int starts_ = 0;
};

TEST_F(ServicesCrashSafetyTest, KilledCommitLeavesTheOldOrTheNewVersionAndTheGameStarts) {
    // How long a whole commit takes here; kill points spread over twice that.
    bool killed = false;
    long long commitMicros = 0;
    int expected = 1;
    for (int i = 0; i < 3; ++i) {
        commitMicros = std::max(commitMicros, CommitAndKillAfter(std::nullopt, &killed));
        ASSERT_FALSE(killed);
        ASSERT_EQ(StoredVersion(file_), ++expected);
    }
    ASSERT_EQ(GameVersion(), expected);
    ASSERT_EQ(StoredVersion(file_), expected) << "starting the game changed nothing stored";

    std::mt19937 rng(20261228);
    std::uniform_int_distribution<long long> delay(0, 2 * std::max(commitMicros, 1000LL));
    int sawOld = 0, sawNew = 0;
    for (int k = 0; k < kKills; ++k) {
        SCOPED_TRACE(k);
        CommitAndKillAfter(std::chrono::microseconds(delay(rng)), &killed);
        const std::optional<int> version = StoredVersion(file_);
        ASSERT_TRUE(version == expected || version == expected + 1) << "version " << version.value_or(-1)
                                                                     << " after " << expected;
        sawOld += *version == expected;
        sawNew += *version == expected + 1;
        expected = *version;
        EXPECT_EQ(GameVersion(), expected);
    }
    RecordProperty("killedBeforeCommit", sawOld);
    RecordProperty("killedAfterCommit", sawNew);
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

}  // namespace
