// A player's whole session through the runner: sign in with the developer
// account, the profile read from the store, a run that collects road coins,
// the run record sent once and applied by the server, the profile read again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/HeadlessRun.h"
#include "e2e/TraceLines.h"

namespace {

using Json = nlohmann::ordered_json;


// The coins tie the checks together: the trace gives the record that was sent, the dump gives the
// server's document and the client's profile after it, and the balance in both has to include what
// the record claimed.
TEST(ProfileRunE2ETest, SignInLoadRunSendOnceAndReadTheProfileAgain) {
    const e2e::TestFolder dir("profile_e2e");
    const e2e::RunFiles run(dir.path());
    // The same pair goes into the scripted login and into the runner's environment, so both are
    // built from these two strings.
    const std::string email = "e2e.runner@runner.local", password = "e2e-pass-7781";
    {
        std::ofstream out(run.script);
        // The profile is created at 0.3 s, ahead of the menu at 0.6 s where it is first read. Both
        // presses carry the same time, 30.5 s, so the second comes before the first can be
        // answered.
        out << R"({"t": 0.1, "invoke": "OnlineManager.Login", "args": [")" << email << R"(", ")" << password
            << R"("]})" << "\n"
            // The account's profile, made by the server (100,000 welcome coins).
            << R"({"t": 0.3, "invoke": "Functions.Call", "args": ["createPlayerData", {"username": "Runner"}]})" << "\n"
            << R"({"t": 0.6, "state": "MainMenu"})" << "\n"
            << R"({"t": 7.0, "invoke": "UIManager.CallPlayFunction", "args": []})" << "\n"
            << R"({"t": 30.0, "state": "GameOver"})" << "\n"
            // The game-over panel's leave button, pressed twice while the first send is open.
            << R"({"t": 30.5, "invoke": "FinishTrigger.sendVerify", "args": []})" << "\n"
            << R"({"t": 30.5, "invoke": "FinishTrigger.sendVerify", "args": []})" << "\n";
    }
    // 34 s leaves 3.5 s after the presses for the reply, the reload and the second read of the
    // profile.
    const std::string cmd =
        run.Command("--seconds 34 --seed 5", "RUNNER_DEV_EMAIL=" + email + " RUNNER_DEV_PASSWORD=" + password);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    bool signedIn = false, sentLog = false;
    int documentReads = 0, sends = 0;
    Json record, reply;
    for (const Json& r : e2e::ReadTraceLines(run.trace)) {
        const std::string kind = r.value("kind", "");
        const std::string text = r.value("text", "");
        if (kind == "log" && text.find("OnlineManager.Login -> (true") != std::string::npos) signedIn = true;
        if (kind == "log" && text.find("Loading player data") == 0) ++documentReads;
        if (kind == "log" && text.find("✅ ส่งข้อมูลไป server แล้ว") != std::string::npos) sentLog = true;
        if (kind == "call" && r.value("function", "") == "verifyRun_test") {
            ++sends;
            // A later payload or reply would overwrite an earlier one; that loses nothing here,
            // because exactly one send is asserted below.
            record = r["payload"];
        }
        if (kind == "reply" && r.value("function", "") == "verifyRun_test") reply = r;
    }
    EXPECT_TRUE(signedIn);
    ASSERT_EQ(sends, 1) << "the second press while the first send was open sent nothing";
    // Without a reply this is still null, so the test stops here before any field is read.
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_TRUE(sentLog);
    ASSERT_GE(documentReads, 2) << "read at the menu, and again after the reload the success started";

    EXPECT_GT(record["coinRun"].get<int>(), 0) << "the run collected road coins";
    EXPECT_EQ(record["coinRun"], record["coinGreen"]) << "a short run stays in the first band";
    EXPECT_GE(record["coinEnd"].get<int>(), record["coinRun"].get<int>());
    EXPECT_GT(record["distanceTrue"].get<double>(), 100.0);
    EXPECT_GT(record["heartStart"].get<int>(), 0);
    EXPECT_NE(record["sessionStartTime"].get<std::string>(), "");

    std::ifstream in(run.dump);
    // With exceptions turned off, a broken dump gives a discarded value, which is not an object
    // and stops the test at the next check.
    const Json state = Json::parse(in, nullptr, false);
    ASSERT_TRUE(state.is_object());
    const Json stored = state["server"]["playerDocument"];
    const Json profile = state["playerData"];
    // The server credits coinEnd, not coinRun: a record with coinRun 40 and coinEnd 45 has to
    // store 100045.
    EXPECT_EQ(stored["coin"].get<int>(), 100000 + record["coinEnd"].get<int>()) << stored.dump();
    EXPECT_EQ(profile["coin"], stored["coin"]) << "the profile was read again after the record was applied";
    EXPECT_EQ(profile["username"], "Runner");
}

}  // namespace
