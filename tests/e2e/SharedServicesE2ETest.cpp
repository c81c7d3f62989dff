// Two games against one runner-services process on loopback: each registers
// through the register panel (the profile named from the address), plays a
// run of its own length and sends its record; the second game's leaderboard
// then holds both players, the longer run first. And the process killed
// outright while it commits: every write it acknowledged is in its file when
// it starts again.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/ServicesProcess.h"
#include "e2e/TraceLines.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The process id keeps test processes running side by side apart; removing the folder first clears
// leftovers of an earlier process that had the same id.
fs::path FreshDir(const std::string& tag) {
    const fs::path dir = fs::temp_directory_path() / (tag + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The name goes unescaped into JSON, file names and a shell command, so it has to stay a plain
// word.
struct Player {
    std::string name;
    double gameOverAt;  // seconds of run time: the longer run goes further
};

// One headless game against the shared services, its frames paced to the wall
// clock as the answers are; its final dump.
Json PlayAgainst(const std::string& url, const fs::path& dir, const Player& p) {
    // Every file carries the player's name, so two games can share one folder without overwriting
    // each other.
    const fs::path script = dir / (p.name + ".jsonl"), trace = dir / (p.name + ".trace"), dump = dir / (p.name + ".json");
    {
        // The block closes the stream, so the whole script is on disk before the game is started.
        std::ofstream out(script);
        // For alpha with 12.0 the run is ended at 12, the record is sent at 12.5 and the game is
        // told to end at 15, which leaves 2.5 s for the answer.
        out << R"({"t": 0.1, "click": "Canvas/LanguageRoot/EnglishButton"})" "\n"
            << R"({"t": 0.2, "click": "Canvas/LanguageRoot/CloseButton"})" "\n"
            << R"({"t": 0.3, "click": "Canvas/LoginPanel/RegisterButton"})" "\n"
            << R"({"t": 0.4, "type": {"path": "Canvas/RegisterPanel/EmailInput", "text": ")" << p.name
            << R"(@runner.local"}})" "\n"
            << R"({"t": 0.4, "type": {"path": "Canvas/RegisterPanel/PasswordInput", "text": "pass-)" << p.name
            << R"("}})" "\n"
            << R"({"t": 0.5, "click": "Canvas/RegisterPanel/RegisterButton"})" "\n"
            // Signing up takes round trips whose time depends on the machine's
            // load: the lines after the wait move on by the time it held.
            << R"({"t": 0.6, "wait": {"path": "Canvas/MainMenu/Content/PlayButton", "seconds": 60}})" "\n"
            << R"({"t": 3.0, "click": "Canvas/MainMenu/Content/PlayButton"})" "\n"
            << R"({"t": )" << p.gameOverAt << R"(, "state": "GameOver"})" "\n"
            << R"({"t": )" << p.gameOverAt + 0.5 << R"(, "invoke": "FinishTrigger.sendVerify", "args": []})" "\n"
            << R"({"t": )" << p.gameOverAt + 3 << R"(, "invoke": "Runner.End", "args": []})" "\n";
    }
    // The limit covers the 3 s from game over to the scripted end plus the 60 s the wait may hold:
    // 12 + 63 = 75 s for alpha. Paths are not quoted for the shell, so they must hold no spaces.
    const std::string cmd = std::string(RUNNER_BIN) + " --headless --seconds " + std::to_string(p.gameOverAt + 63) +
                            " --real-time --seed 5 --services " + url + " --script " + script.string() + " --trace " +
                            trace.string() + " --dump " + dump.string() + " --data-dir " + (dir / p.name).string() +
                            " 2>" + (dir / (p.name + ".err")).string();
    // Non-fatal checks are used here because gtest's ASSERT macros need a function returning void;
    // the dump is still returned after a failure.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    bool applied = false;
    // Assigned rather than accumulated, so the last verifyRun_test reply decides.
    for (const Json& r : e2e::ReadTraceLines(trace))
        if (r.value("kind", "") == "reply" && r.value("function", "") == "verifyRun_test") applied = r.value("ok", false);
    EXPECT_TRUE(applied) << p.name << "'s record was applied by the shared services";
    std::ifstream in(dump);
    // A missing or broken dump gives a discarded value instead of an exception, and the caller's
    // is_object check catches it.
    return Json::parse(in, nullptr, false);
}

TEST(SharedServicesE2ETest, TwoGamesMeetOnOneLeaderboardInOrderOfDistance) {
    const fs::path dir = FreshDir("shared_e2e");
    // Lives for the whole test; if an ASSERT returns early, its destructor kills the process.
    e2e::ServicesProcess services(dir / "store", dir);
    ASSERT_GT(services.port(), 0) << "runner-services did not start";

    // The games run one after the other, alpha's to its end first, so alpha's record is already
    // stored when bravo's game asks for the leaderboard.
    const Json first = PlayAgainst(services.url(), dir, {"alpha", 12.0});
    const Json second = PlayAgainst(services.url(), dir, {"bravo", 8.0});
    ASSERT_TRUE(first.is_object() && second.is_object());
    EXPECT_EQ(first["playerData"]["username"], "alpha");
    EXPECT_EQ(second["playerData"]["username"], "bravo");
    EXPECT_FALSE(second.contains("server")) << "the embedded store was not used";

    const Json board = second["playerData"]["leaderboardEntries"];
    ASSERT_TRUE(board.is_array()) << second["playerData"].dump();
    ASSERT_EQ(board.size(), 2u) << board.dump();
    EXPECT_EQ(board[0]["Username"], "alpha");
    EXPECT_EQ(board[1]["Username"], "bravo");
    // Compared as received, without sorting here, so the order is the one the game was given. The
    // next check makes sure the shorter run covered ground too.
    EXPECT_GT(board[0]["HighestDistance"].get<double>(), board[1]["HighestDistance"].get<double>());
    EXPECT_GT(board[1]["HighestDistance"].get<double>(), 0.0);
    // Stop gives the raw wait status, so 0 means the process exited by itself with code 0; having
    // to force it after 10 s would give -1.
    EXPECT_EQ(services.Stop(SIGTERM), 0) << "a clean stop on SIGTERM";
    fs::remove_all(dir);
}

TEST(SharedServicesE2ETest, KilledWhileCommittingLosesNothingItAcknowledged) {
    const fs::path dir = FreshDir("shared_kill");
    std::string token;
    // Filled by the writer thread under the mutex, and read without it only once that thread is
    // joined.
    std::vector<int> acknowledged;
    {
        e2e::ServicesProcess services(dir / "store", dir, {"--rate", "100000"});
        ASSERT_GT(services.port(), 0);
        httplib::Client client("127.0.0.1", services.port());
        client.set_read_timeout(5, 0);
        auto up = client.Post("/v1/accounts/signUp", R"({"email": "keeper@runner.local", "password": "keeper-pass"})",
                              "application/json");
        ASSERT_TRUE(up);
        // Kept outside the block because the restarted process must accept this same token, with
        // no new sign-in.
        token = Json::parse(up->body)["value"]["token"];
        const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
        // Writes go on from another thread while the process is killed under them.
        std::atomic<int> done{0};
        std::mutex mutex;
        std::thread writer([&] {
            // The thread has its own client and shares no connection with the test thread.
            httplib::Client c("127.0.0.1", services.port());
            c.set_read_timeout(2, 0);
            for (int i = 0; i < 5000; ++i) {
                // The number is in both the id and the field, so the later read can check the
                // content as well as the presence.
                const Json body{{"collection", "notes"}, {"id", "n" + std::to_string(i)},
                                {"fields", {{"n", i}}}, {"merge", false}};
                auto r = c.Post("/v1/documents/set", auth, body.dump(), "application/json");
                // No answer means the outcome is unknown: the write may or may not be stored, so
                // it is not counted and the loop ends.
                if (!r) break;
                if (r->status == 200 && Json::parse(r->body, nullptr, false).value("ok", false)) {
                    std::lock_guard<std::mutex> lock(mutex);
                    // Added before done goes up, so once the waiting loop sees 50, at least 50
                    // entries are in the list.
                    acknowledged.push_back(i);
                    ++done;
                }
            }
        });
        // Waits at most 400 times 10 ms, about 4 s, for 50 acknowledged writes, so the kill lands
        // while the writer is still busy.
        for (int i = 0; i < 400 && done < 50; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A status of 0 would mean the process had already exited normally before the kill.
        EXPECT_NE(services.Stop(SIGKILL), 0);
        // Must come before any ASSERT that could leave the block: the thread uses locals of this
        // scope, and destroying a joinable thread ends the program.
        writer.join();
    }
    ASSERT_GE(acknowledged.size(), 50u);

    // Same store folder but a newly chosen port, so the client below is built from this process.
    e2e::ServicesProcess again(dir / "store", dir);
    ASSERT_GT(again.port(), 0) << "starts again from its file";
    httplib::Client client("127.0.0.1", again.port());
    const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    int missing = 0;
    for (int i : acknowledged) {
        const Json body{{"collection", "notes"}, {"id", "n" + std::to_string(i)}};
        auto r = client.Post("/v1/documents/get", auth, body.dump(), "application/json");
        ASSERT_TRUE(r);
        const Json got = Json::parse(r->body, nullptr, false);
        // The ok flag is tested first, so the value is looked into only for a successful answer; a
        // refused read counts as missing.
        if (!(got.value("ok", false) && got["value"]["exists"] == true && got["value"]["data"]["n"] == i)) ++missing;
    }
    EXPECT_EQ(missing, 0) << "of " << acknowledged.size() << " acknowledged writes (the session survived too)";
    fs::remove_all(dir);
}

}  // namespace
