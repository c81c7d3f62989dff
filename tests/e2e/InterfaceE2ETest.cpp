/*
 * Drives the interface through a child process with clicks, typed text, forced states and
 * operations at fixed times, then reads the trace back as a timeline. One pass over the trace
 * turns events into times and counts; the checks afterwards compare those times with the script's,
 * so a change to a script time needs the matching check changed too. The dump covers what remains
 * after the reload: the panel shown, the sign-in and the profile, with the server's copy set
 * against the menu's.
 */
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

// A player's first session through the interface, headless against the
// embedded services: the sign-in button signs in with the developer account,
// the account has no profile yet so the name dialog asks for one, the welcome
// coins show, Play starts the run, the run ends, a continue brings it back,
// it ends again, the record is sent and applied, and the success reloads the
// scene, which reads the profile again.
TEST(InterfaceE2ETest, SignInNameAPlayerPlayLoseContinueAndLeave) {
    const e2e::TestFolder dir("ui_e2e");
    const e2e::RunFiles run(dir.path());
    {
        // The steps depend on each other: the name can be typed only once the sign-in has opened
        // its dialog, and Play comes after the profile exists. The game overs are forced by state,
        // so they do not hang on hazards, and the run goes on for 4 s after the record is sent to
        // leave room for the reload.
        std::ofstream out(run.script);
        out << R"({"t": 0.1, "click": "Canvas/LanguageRoot/EnglishButton"})" "\n"
            << R"({"t": 0.2, "click": "Canvas/LanguageRoot/CloseButton"})" "\n"
            << R"({"t": 0.3, "click": "Canvas/LoginPanel/LoginButton"})" "\n"
            << R"({"t": 1.0, "type": {"path": "Canvas/InputDialog/InputPanel/InputField", "text": "Nok"}})" "\n"
            << R"({"t": 1.1, "click": "Canvas/InputDialog/InputPanel/ConfirmButton"})" "\n"
            << R"({"t": 3.0, "click": "Canvas/MainMenu/Content/PlayButton"})" "\n"
            << R"({"t": 8.0, "state": "GameOver"})" "\n"
            << R"({"t": 9.0, "invoke": "RefHolder.OnRespawn", "args": []})" "\n"
            << R"({"t": 12.0, "state": "GameOver"})" "\n"
            << R"({"t": 13.0, "invoke": "FinishTrigger.sendVerify", "args": []})" "\n";
    }
    const std::string cmd = run.Command("--seconds 17 --seed 5");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    // -1 stands for not seen, which fails the time checks below, as no expected time lies near it.
    double signedIn = -1, menu = -1, created = -1, welcome = -1, playing = -1, sent = -1, reload = -1;
    int heartStart = -1;
    int gameOvers = 0, profileReads = 0, readsAfterReload = 0, playingAgain = 0;
    for (const Json& r : e2e::ReadTraceLines(run.trace)) {
        const std::string kind = r.value("kind", "");
        const double t = r.value("t", 0.0);
        const std::string text = r.value("text", "");
        if (kind == "log" && text.rfind("Signed in: ", 0) == 0 && signedIn < 0) signedIn = t;
        if (kind == "state" && r.value("to", "") == "MainMenu" && menu < 0) menu = t;
        // A reply without an ok field counts as failed.
        if (kind == "reply" && r.value("function", "") == "createPlayerData" && r.value("ok", false)) created = t;
        if (kind == "ui" && r.value("path", "") == "Canvas/RewardPanel/CoinText" && text == "+100000 Coins")
            welcome = t;
        // The first Playing is the start. A later one counts as the continue only between the
        // first and the second game over, where the comparison adds 1; elsewhere it adds 0.
        if (kind == "state" && r.value("to", "") == "Playing") {
            if (playing < 0) playing = t;
            else playingAgain += gameOvers == 1;
        }
        if (kind == "state" && r.value("to", "") == "GameOver") ++gameOvers;
        if (kind == "call" && r.value("function", "") == "verifyRun_test") {
            sent = t;
            EXPECT_TRUE(r["payload"].contains("sessionStartTime")) << "the start time stamped at Play";
            heartStart = r["payload"].value("heartStart", -1);
        }
        // A load at t = 0 belongs to the start of the program and is passed over; only the first
        // one after it is taken as the reload.
        if (kind == "scene" && r.value("op", "") == "load" && t > 0.0 && reload < 0) reload = t;
        if (kind == "log" && text == "Loading player data...") {
            ++profileReads;
            // This relies on the trace being in time order: reload is already set when the reads
            // that follow it are met.
            if (reload >= 0) ++readsAfterReload;
        }
    }
    EXPECT_NEAR(signedIn, 0.3, 0.05) << "the sign-in button signs in with the developer account";
    EXPECT_NEAR(menu, 0.3, 0.05);
    EXPECT_NEAR(created, 1.1, 0.05) << "the name reaches createPlayerData";
    EXPECT_NEAR(welcome, 1.1, 0.05) << "the welcome coins";
    EXPECT_NEAR(playing, 3.0, 0.05);
    EXPECT_EQ(gameOvers, 2);
    EXPECT_EQ(playingAgain, 1) << "the continue";
    EXPECT_NEAR(sent, 13.0, 0.05) << "the record is sent";
    // Also fails when no reload was seen, since -1 is not greater than the time of sending.
    EXPECT_GT(reload, sent) << "the applied record reloads the scene";
    EXPECT_LT(reload, sent + 0.1);
    EXPECT_GE(readsAfterReload, 1) << "the profile is read again";
    EXPECT_GE(profileReads, 3);

    std::ifstream in(run.dump);
    const Json d = Json::parse(in, nullptr, false);
    // A dump that does not parse comes back as a discarded value, which is not an object, so the
    // test stops here before any field is read.
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["ui"]["activePanel"], "mainMenu");
    EXPECT_EQ(d["ui"]["login"], false) << "still signed in after the reload: no login panel";
    EXPECT_EQ(d["ui"]["menu"]["username"], "Nok");
    // A missing coin field gives -1 and fails the check on the next line.
    const int stored = d["server"]["playerDocument"].value("coin", -1);
    EXPECT_GE(stored, 100000) << "the welcome coins and the run's coins";
    EXPECT_EQ(d["ui"]["menu"]["coin"], std::to_string(stored)) << "the menu shows the profile read again";
    // The two fallbacks differ, -1 and -2, so a value missing on both sides cannot pass as equal.
    EXPECT_EQ(heartStart, d["playerInfo"].value("maxLife", -2)) << "the run record's starting hearts";
}

}  // namespace
