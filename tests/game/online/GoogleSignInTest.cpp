// Google sign-in through the online client: the phone's account plugin, the
// desktop's token from the web page, and the loopback hand-back that brings
// that token to the main thread.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Operations.h"
#include "engine/services/HostedServices.h"
#include "tests/game/online/OnlineFixture.h"

namespace game::testing {
namespace {

using engine::ServiceError;
using engine::ServiceResult;

// Runs the online client's Google sign-in against fakes and compares the recorded events, the
// login state and the sign-in path. Chosen builds a successful plugin answer and FakePlugin logs
// each call before giving its stored answer at once, so the phone tests need no frame step. The
// desktop tests either pass a token straight to the client or let it arrive over HTTP on a
// loopback port. In that last case the result shows up only after Step has run, so those tests
// poll.
ServiceResult<engine::GoogleSignInUser> Chosen(const char* idToken) {
    return ServiceResult<engine::GoogleSignInUser>::Ok({idToken, "g@example.test", "G", "g-1"});
}

struct FakePlugin : engine::GoogleSignIn {
    void Configure(const engine::GoogleSignInConfiguration& c) override {
        // A flag adds its word only when it is set, so one text such as "configure idToken email
        // <client id>" checks both flags and the id in a single comparison.
        steps.push_back(std::string("configure ") + (c.requestIdToken ? "idToken " : "") +
                        (c.requestEmail ? "email " : "") + c.webClientId);
    }
    void SignOut() override { steps.push_back("sign out"); }
    void SignIn(engine::ServiceCallback<engine::GoogleSignInUser> done) override {
        steps.push_back("sign in");
        // Answers before SignIn returns, so the test can read the events right after the login
        // call.
        done(answer);
    }
    // The answer for the next sign-in. The default token is one the fake accounts accept, and the
    // table below replaces it for each row.
    ServiceResult<engine::GoogleSignInUser> answer = Chosen("google-good");
    std::vector<std::string> steps;
};

class GoogleSignInTest : public OnlineTest {
protected:
    std::shared_ptr<FakePlugin> plugin = std::make_shared<FakePlugin>();
};

TEST_F(GoogleSignInTest, ThePhonePluginThenTheAccountService) {
    const struct {
        const char* what;
        // What the plugin answers in this row. "forged" is a plugin success that the account
        // service then refuses, which separates the two stages.
        ServiceResult<engine::GoogleSignInUser> plugin;
        std::vector<std::string> events;
        bool signedIn;
    } cases[] = {
        {"chooser cancelled", ServiceResult<engine::GoogleSignInUser>::Canceled(), {"false, ❌ ยกเลิกการล็อกอิน"}, false},
        {"plugin failed",
         ServiceResult<engine::GoogleSignInUser>::Faulted(ServiceError::Other("no network")),
         {"false, ❌ เกิดข้อผิดพลาดระหว่างล็อกอิน Google", "box: Login failed. Please try again."},
         false},
        {"token refused by the accounts", Chosen("forged"),
         {"false, ❌ เข้าสู่ระบบบัญชีไม่สำเร็จ"}, false},
        {"signed in", Chosen("google-good"), {"true, ✅ ล็อกอินสำเร็จ!"}, true},
    };
    // Held in a local for the whole test so that the rows run with the plugin. The slots are
    // filled by position, and the fixture's own fakes are passed on so that the accounts still
    // judge the token.
    engine::HostedServices::Scope withPlugin(
        engine::ServiceSet{fakes.accounts, fakes.documents, fakes.functions, nullptr, plugin, nullptr, nullptr});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one client, so a login left over from before would hide a failed sign-in.
        online->Logout();
        events.clear();
        plugin->steps.clear();
        plugin->answer = c.plugin;
        online->LoginWithGoogleMobile(Record());
        // Only the plugin fault adds the error box, after the callback's event; a cancelled
        // chooser and a refused token give the callback alone.
        EXPECT_EQ(events, c.events);
        // The chooser is offered on every attempt: signed out before each sign-in.
        EXPECT_EQ(plugin->steps, (std::vector<std::string>{"configure idToken email " + online->webClientId,
                                                           "sign out", "sign in"}));
        EXPECT_EQ(online->IsLoggedIn(), c.signedIn);
        EXPECT_EQ(online->signInPath, c.signedIn ? "google-phone" : "");
    }
}

TEST_F(GoogleSignInTest, TheDesktopHasNoPluginAndFailsAsAPluginFailure) {
    // No scope with a plugin is opened here, and the two expected events equal those of the
    // "plugin failed" row above.
    online->LoginWithGoogleMobile(Record());
    EXPECT_EQ(events, (std::vector<std::string>{"false, ❌ เกิดข้อผิดพลาดระหว่างล็อกอิน Google",
                                                "box: Login failed. Please try again."}));
    EXPECT_FALSE(online->IsLoggedIn());
}

TEST_F(GoogleSignInTest, ATokenFromTheWebPageSignsInOrFails) {
    online->LoginWithGooglePC("forged", Record());
    online->LoginWithGooglePC("google-good", Record());
    EXPECT_EQ(events, (std::vector<std::string>{"false, ❌ ล็อกอิน Google ผ่าน PC ล้มเหลว", "true, เข้าสู่ระบบสำเร็จ"}));
    EXPECT_EQ(online->UID(), "uid-google");
    EXPECT_EQ(online->signInPath, "google-pc");
    // The refused token reached the account service too, so there are two credentials and the good
    // one has index 1.
    ASSERT_EQ(fakes.accounts->credentials.size(), 2u);
    EXPECT_EQ(fakes.accounts->credentials[1].idToken, "google-good");
    EXPECT_TRUE(fakes.accounts->credentials[1].accessToken.empty());

    // Through the script operation, with the dump's view of the account.
    online->Logout();
    std::string err;
    // The arguments go as a list of texts, and err is printed if the call is refused. The log-out
    // just before makes the snapshot below speak for this sign-in alone.
    ASSERT_TRUE(engine::Operations::Call("OnlineManager.LoginWithGooglePC", {"google-good"}, &err)) << err;
    const auto section = engine::Operations::Snapshot()["online"];
    EXPECT_EQ(section["signedIn"], true);
    EXPECT_EQ(section["userId"], "uid-google");
    EXPECT_EQ(section["signInPath"], "google-pc");
}

TEST_F(GoogleSignInTest, TheLoopbackHandBackSignsInOnTheMainThreadInALaterFrame) {
    // Port 0 lets the system pick a free port, which is why the client below asks
    // tokenListenerPort() for the real one.
    online->tokenPort = 0;
    online->LoginWithGooglePC_Popup(Record());
    ASSERT_TRUE(online->waitingForToken());
    EXPECT_EQ(engine::Operations::Snapshot()["online"]["waitingForToken"], true);
    httplib::Client client("127.0.0.1", online->tokenListenerPort());
    auto res = client.Get("/?token=google-good");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The page already has its 200 here, yet the callback waits for a frame: no Step has run so
    // far.
    EXPECT_TRUE(events.empty()) << "nothing runs on the listener's thread";
    // Waits at most 200 times 5 ms, about one second, and leaves at the first event.
    for (int i = 0; i < 200 && events.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Step();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"true, เข้าสู่ระบบสำเร็จ"}));
    EXPECT_EQ(online->signInPath, "google-pc");
    EXPECT_FALSE(online->waitingForToken());
}

TEST_F(GoogleSignInTest, TheLoopbackTimeOutIsAFailedSignIn) {
    online->tokenPort = 0;
    // 50 ms lies far below the loop's limit of about one second, so the time-out falls inside the
    // polling.
    online->tokenTimeout = std::chrono::milliseconds(50);
    online->LoginWithGooglePC_Popup(Record());
    for (int i = 0; i < 200 && events.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Step();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"false, ❌ ล็อกอิน Google ผ่าน PC ล้มเหลว"}));
    EXPECT_FALSE(online->IsLoggedIn());
    // Without a token the account service is not asked at all.
    EXPECT_TRUE(fakes.accounts->credentials.empty());
}

}  // namespace
}  // namespace game::testing
