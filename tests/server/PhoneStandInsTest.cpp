/*
 * Checks that the local advert service, which the phone set of services holds and the desktop set
 * lacks, shows an advert only after a load. A recorder turns listener callbacks into one list of
 * strings, so comparing that list checks their order as well as their content. The service answers
 * in a later frame than the call, so the test steps frames before it looks for a result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServerFixture.h"
#include "server/LocalAdverts.h"

namespace server::testing {
namespace {

struct PhoneStandInsTest : ServerFixture {
    // The callbacks hold this fixture and append to events, so the test clears events before a new
    // phase to compare that phase alone.
    engine::AdShowListener Recorder() {
        engine::AdShowListener l;
        l.onAdShowFailure = [this](const std::string& u, engine::AdShowError e, const std::string&) {
            events.push_back("failure " + u + " " + engine::AdShowErrorName(e));
        };
        l.onAdShowStart = [this](const std::string& u) { events.push_back("start " + u); };
        l.onAdShowComplete = [this](const std::string& u, engine::AdShowCompletionState s) {
            events.push_back("complete " + u + " " + engine::AdShowCompletionStateName(s));
        };
        return l;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    std::vector<std::string> events;
};

TEST_F(PhoneStandInsTest, AnAdvertShowsOnlyOnceLoadedAndEndsInLaterFrames) {
    auto set = services->Services(/*phone=*/true);
    ASSERT_TRUE(set.adverts && set.phoneWindow);
    auto& ads = static_cast<LocalAdverts&>(*set.adverts);
    ads.Show("Rewarded_Android", Recorder());
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"failure Rewarded_Android NOT_READY"}));

    bool initialised = false;
    ads.Initialize("game", false, {[&] { initialised = true; }, nullptr});
    std::vector<std::string> loaded;
    ads.Load("Rewarded_Android", {[&](const std::string& u) { loaded.push_back(u); }, nullptr});
    // Initialize and Load only queue their answers; one frame then delivers both.
    EXPECT_FALSE(initialised);
    Frames(1);
    EXPECT_TRUE(initialised);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Rewarded_Android"}));

    events.clear();
    ads.Show("Rewarded_Android", Recorder());
    EXPECT_TRUE(events.empty());
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"start Rewarded_Android"}));
    Frames(1);
    EXPECT_EQ(events.back(), "complete Rewarded_Android COMPLETED");

    // Shown once per load; a skipped advert ends skipped.
    events.clear();
    // The earlier show used up the load, so this one fails. Load and SkipNext then prepare the
    // next Show with no frame between them, and two frames are enough for the failure, the start
    // and the skipped end.
    ads.Show("Rewarded_Android", Recorder());
    ads.Load("Rewarded_Android", {});
    ads.SkipNext(1);
    ads.Show("Rewarded_Android", Recorder());
    Frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"failure Rewarded_Android NOT_READY", "start Rewarded_Android",
                                                "complete Rewarded_Android SKIPPED"}));
    EXPECT_EQ(services->Services(false).adverts, nullptr) << "no adverts on the desktop";
}

}  // namespace
}  // namespace server::testing
