/*
 * Runs the game as a child process on small JSON-lines scripts, then judges it from outside: by
 * its exit status, its trace of calls, replies and log lines, its final dump and the files left in
 * its data folder. The fixture writes the script, starts the game and blocks until it exits, so
 * records and dump are read only after a run. Each test works in a folder named after itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/HeadlessRun.h"
#include "e2e/TraceLines.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct ServicesE2ETest : ::testing::Test {
    // The data folder must exist before a run, because one test plants a file in it first and an
    // ofstream creates no folders.
    ServicesE2ETest() { fs::create_directories(run.data); }
    int Run(const std::string& script, double seconds) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the game starts.
        std::ofstream(run.script) << script;
        // This is the raw wait status: 0 means a normal exit with code 0, while other exit codes
        // have to be unpacked with WEXITSTATUS.
        return std::system(run.Command("--seconds " + std::to_string(seconds)).c_str());
    }
    std::vector<Json> Records(const std::string& kind) {
        std::vector<Json> out;
        for (auto& r : e2e::ReadTraceLines(run.trace))
            if (r.value("kind", "") == kind) out.push_back(r);
        return out;
    }
    Json Dump() { return run.Dump(); }
    // Declared before run, which is built from its path. The test info is set because gtest
    // constructs the fixture while that test is current.
    const e2e::TestFolder dir{std::string("services_e2e_") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    const e2e::RunFiles run{dir.path()};
};

// The developer account signs in and makes its profile; then one call of each
// injected kind: an error reply, a reply 0.5 s late, and a reply that is lost.
TEST_F(ServicesE2ETest, ScriptedFaultsFailDelayOrLoseTheNextCallsOfAFunction) {
    // Each fault stands just before the call it is meant for, at the same t. The last call at 1.5
    // comes after the late reply is due, so replies keep the order of their calls.
    const std::string script =
        R"({"t": 0, "invoke": "Accounts.SignInDeveloper"})" "\n"
        R"({"t": 0.1, "invoke": "Functions.Call", "args": ["createPlayerData", {"username": "Dev"}]})" "\n"
        R"({"t": 0.2, "fail": {"function": "getMyRank", "count": 1}})" "\n"
        R"({"t": 0.2, "invoke": "Functions.Call", "args": ["getMyRank"]})" "\n"
        R"({"t": 0.3, "fail": {"function": "getMyRank", "count": 1, "mode": "late", "seconds": 0.5}})" "\n"
        R"({"t": 0.3, "invoke": "Functions.Call", "args": ["getMyRank"]})" "\n"
        R"({"t": 0.4, "fail": {"function": "getMyRank", "count": 1, "mode": "lost"}})" "\n"
        R"({"t": 0.4, "invoke": "Functions.Call", "args": ["getMyRank"]})" "\n"
        R"({"t": 1.5, "invoke": "Functions.Call", "args": ["getMyRank"]})" "\n";
    ASSERT_EQ(Run(script, 2.5), 0);

    auto calls = Records("call");
    auto replies = Records("reply");
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0]["function"], "createPlayerData");
    EXPECT_EQ(calls[0]["payload"], (Json{{"username", "Dev"}}));
    // A call scripted without a second argument has no payload; indexing a missing key here would
    // give null as well.
    EXPECT_TRUE(calls[1]["payload"].is_null());
    // The lost call never answers: four replies for five calls.
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0]["ok"], true);
    EXPECT_EQ(replies[1]["ok"], false);
    EXPECT_EQ(replies[1]["error"]["message"], "The service is unavailable.");
    EXPECT_GT(replies[1]["t"].get<double>(), 0.2) << "an error reply still comes in a later frame";
    EXPECT_LT(replies[1]["t"].get<double>(), 0.25);
    EXPECT_EQ(replies[2]["ok"], true);
    // Called at 0.3 plus 0.5 s gives 0.8; the upper bound leaves 0.05 s for the frame that
    // delivers it.
    EXPECT_GE(replies[2]["t"].get<double>(), 0.8) << "the late reply waited its 0.5 s";
    EXPECT_LT(replies[2]["t"].get<double>(), 0.85);
    EXPECT_GE(replies[3]["t"].get<double>(), 1.5);
    EXPECT_EQ(replies[3]["data"], (Json{{"rank", 1}, {"game_version", "1.0.0"}}));

    Json server = Dump()["server"];
    EXPECT_EQ(server["accountCount"], 1);
    EXPECT_EQ(server["playerDocument"]["username"], "Dev");
    EXPECT_EQ(server["playerDocument"]["coin"], 100000);
}

TEST_F(ServicesE2ETest, BadFaultActionsAreRefusedBeforeTheRun) {
    const char* bad[] = {
        R"({"t": 0, "fail": {"function": "getMyRank", "count": 1, "mode": "slow"}})",
        R"({"t": 0, "fail": {"function": "getMyRank", "count": 1, "mode": "late"}})",
        R"({"t": 0, "fail": {"function": "getMyRank", "count": 1, "mode": "late", "seconds": -1}})",
        R"({"t": 0, "fail": {"function": "getMyRank", "count": 0}})",
        R"({"t": 0, "fail": {"function": "getMyRank", "count": 1, "when": 3}})",
    };
    // Every line breaks one rule: unknown mode, late without seconds, negative seconds, zero
    // count, unknown key. Each run overwrites the previous script.
    for (const char* line : bad) EXPECT_EQ(WEXITSTATUS(Run(std::string(line) + "\n", 0.1)), 2) << line;
}

// A store file that is no database: the run starts, says so, keeps the file.
TEST_F(ServicesE2ETest, ACorruptStoreIsKeptAsideAndTheGameStarts) {
    std::ofstream(run.data / "services.db") << "not a database, just words, more words and more words";
    const std::string script = R"({"t": 0, "invoke": "Accounts.SignInDeveloper"})" "\n";
    ASSERT_EQ(Run(script, 0.5), 0);
    bool told = false, signedIn = false;
    for (auto& r : Records("log")) {
        told |= r.value("level", "") == "error" && r.value("text", "").find("kept as") != std::string::npos;
        signedIn |= r.value("text", "").find("Accounts.SignInDeveloper: signed in") != std::string::npos;
    }
    EXPECT_TRUE(told);
    EXPECT_TRUE(signedIn);
    int kept = 0;
    // rfind with position 0 is a prefix test, so whatever follows the prefix in the name is left
    // open.
    for (auto& e : fs::directory_iterator(run.data))
        kept += e.path().filename().string().rfind("services.db.bad-", 0) == 0;
    EXPECT_EQ(kept, 1);
}

}  // namespace
