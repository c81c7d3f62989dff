/*
 * Runs the headless runner as a child process on a short script and checks it from outside. The
 * script drives operations by name and time; the results come back by two routes, the text on
 * stderr for what a call returned and the JSON dump for the state at the end. TestFolder owns the
 * directory and RunFiles only names paths in it, so the folder has to outlive every read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/HeadlessRun.h"

namespace {

using Json = nlohmann::ordered_json;

// The phone build's adverts through the runner: the stand-in's outcome chosen
// by the script, a skipped heart advert then a watched one, Google sign-in
// with the local plugin, and the dump's view of both.
TEST(AdvertsE2ETest, ThePhoneBuildShowsAdvertsAsTheScriptChoosesAndSignsInWithGoogle) {
    const e2e::TestFolder dir("ads_e2e");
    const e2e::RunFiles run(dir.path());
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the runner starts.
    std::ofstream(run.script) << R"({"t": 0.1, "invoke": "LocalAdverts.SetNextOutcome", "args": ["skip"]})" "\n"
                              << R"({"t": 0.2, "invoke": "AdsManager.ShowRewardedAd", "args": ["Heart"]})" "\n"
                              << R"({"t": 0.3, "invoke": "LocalAdverts.SetNextOutcome", "args": ["failLoad"]})" "\n"
                              << R"({"t": 0.4, "invoke": "AdsManager.ShowRewardedAd", "args": ["Heart"]})" "\n"
                              << R"({"t": 0.6, "invoke": "OnlineManager.LoginWithGoogleMobile", "args": []})" "\n";
    const std::string cmd = run.Command("--platform phone --seconds 1");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const Json d = run.Dump();
    const std::string log = run.Log();

    // Both calls log under the same name, so only the value in brackets tells the skipped advert
    // from the watched one.
    EXPECT_NE(log.find("AdsManager.ShowRewardedAd -> (false)"), std::string::npos) << "the skipped one";
    EXPECT_NE(log.find("AdsManager.ShowRewardedAd -> (true)"), std::string::npos) << "the watched one";
    EXPECT_EQ(d["playerData"]["heartAmount"], 1) << "one heart, from the watched advert only";
    EXPECT_EQ(d["adverts"]["started"], true);
    EXPECT_EQ(d["adverts"]["rewarded"]["unit"], "Rewarded_Android");
    // failLoad was set before the second show, which still paid out: the choice struck the load
    // after it, not the advert already waiting.
    EXPECT_EQ(d["adverts"]["rewarded"]["ready"], false) << "its reload failed as chosen";
    EXPECT_EQ(d["adverts"]["interstitial"]["ready"], true);
    EXPECT_EQ(d["adverts"]["currentRewardType"], "Heart");
    EXPECT_EQ(d["online"]["signedIn"], true);
    EXPECT_EQ(d["online"]["signInPath"], "google-phone");
    EXPECT_TRUE(d["online"]["userId"].is_string());
}

}  // namespace
