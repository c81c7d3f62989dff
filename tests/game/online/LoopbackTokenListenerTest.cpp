// The desktop sign-in's loopback listener on a real socket on 127.0.0.1: what
// it answers, what it hands over (once), and when it stops.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "game/online/LoopbackTokenListener.h"

namespace game::testing {
namespace {

using namespace std::chrono_literals;

// Exercises the token listener over real sockets: requests go in through an HTTP client, and the
// token, or none after the time-out, comes out through the callback given to Start. That callback
// adds to handed under the mutex and wakes WaitHanded, so tests read the list through Handed
// instead of touching it directly. Start must come before Client, which needs the bound port. A
// hand-over ends the listener, whereas a refused request leaves it waiting.
class LoopbackTokenListenerTest : public ::testing::Test {
protected:
    // Starts on a free port; every hand-over is recorded.
    void Start(std::chrono::milliseconds timeout = 10s) {
        // Port and time-out are set before Start. Port 0 asks the system for a free port, and
        // boundPort() then names it.
        listener.port = 0;
        listener.timeout = timeout;
        // A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_TRUE(listener.Start([this](std::optional<std::string> token) {
            std::lock_guard<std::mutex> lock(mutex);
            handed.push_back(token);
            changed.notify_all();
        }));
        ASSERT_GT(listener.boundPort(), 0);
    }
    httplib::Client Client() {
        httplib::Client c("127.0.0.1", listener.boundPort());
        // These limits turn a missing answer into a failed request instead of a test that hangs.
        c.set_connection_timeout(2s);
        c.set_read_timeout(2s);
        return c;
    }
    bool WaitHanded(size_t n, std::chrono::milliseconds within = 3s) {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is tested under the lock before waiting, so a hand-over that came earlier
        // still counts. The result is false when the time runs out first.
        return changed.wait_for(lock, within, [&] { return handed.size() >= n; });
    }
    // Stopped after one hand-over: a later request is neither answered nor handed over.
    void ExpectStopped() {
        EXPECT_FALSE(listener.waiting());
        // Leaves the server a moment to close its socket after the hand-over.
        std::this_thread::sleep_for(50ms);
        auto late = Client().Get("/?token=late");
        // Either outcome passes: no connection at all, or an answer other than 200.
        EXPECT_FALSE(late && late->status == 200);
        EXPECT_EQ(Handed().size(), 1u);
    }
    std::vector<std::optional<std::string>> Handed() {
        // Copies the list under the lock, so the caller can compare it without holding the mutex.
        std::lock_guard<std::mutex> lock(mutex);
        return handed;
    }

    LoopbackTokenListener listener;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<std::string>> handed;
};

TEST_F(LoopbackTokenListenerTest, AGoodRequestIsAnsweredAndItsTokenHandedOverOnce) {
    Start();
    EXPECT_TRUE(listener.waiting());
    auto res = Client().Get("/?token=id.token-42");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, LoopbackTokenListener::kSignedInText);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    ASSERT_TRUE(WaitHanded(1));
    EXPECT_EQ(Handed(), (std::vector<std::optional<std::string>>{"id.token-42"}));
    ExpectStopped();
}

// A byte range beside the hand-back once turned its answer into 416 while
// the token was taken: the page showed an error for a sign-in that worked.
TEST_F(LoopbackTokenListenerTest, TheHandBackIsAnsweredWholeWhateverRangeItAsks) {
    // An open range, a closed one and a list of two. Each needs its own listener, because one
    // hand-over ends it.
    for (const char* range : {"bytes=105-", "bytes=0-3", "bytes=0-1,5-9"}) {
        SCOPED_TRACE(range);
        // Declared outside the block because the hand-over may run as late as the listener's
        // destruction. It needs no mutex, being read after that point.
        std::optional<std::string> token;
        {
            LoopbackTokenListener fresh;
            fresh.port = 0;
            ASSERT_TRUE(fresh.Start([&](std::optional<std::string> t) { token = std::move(t); }));
            httplib::Client client("127.0.0.1", fresh.boundPort());
            client.set_read_timeout(2s);
            auto res = client.Get("/?token=ranged", httplib::Headers{{"Range", range}});
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 200);
            EXPECT_EQ(res->body, LoopbackTokenListener::kSignedInText);
        }  // stopped and joined: the hand-over has run
        EXPECT_EQ(token, "ranged");
    }
}

TEST_F(LoopbackTokenListenerTest, AnythingButGetSlashWithATokenIs400AndTheListenerKeepsWaiting) {
    Start();
    const struct {
        const char* what;
        const char* method;
        const char* path;
    } cases[] = {
        {"wrong path", "GET", "/callback?token=abc"},
        {"no token", "GET", "/"},
        {"other key", "GET", "/?code=abc"},
        {"empty token", "GET", "/?token="},
        {"wrong method", "POST", "/?token=abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        httplib::Client client = Client();
        // The row's method picks the call; the POST carries a valid token, so the method alone is
        // the reason for its 400.
        auto res = std::string(c.method) == "GET" ? client.Get(c.path) : client.Post(c.path, "", "text/plain");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8");
        EXPECT_TRUE(listener.waiting());
    }
    EXPECT_TRUE(Handed().empty());
    // After five refusals the same listener still takes a proper token, and the refused "abc" does
    // not appear in the list.
    auto good = Client().Get("/?token=later");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    ASSERT_TRUE(WaitHanded(1));
    EXPECT_EQ(Handed(), (std::vector<std::optional<std::string>>{"later"}));
}

TEST_F(LoopbackTokenListenerTest, ASecondConnectionIsServedWhileAnotherStaysOpen) {
    Start();
    // A browser's idle pre-connection that never sends a request.
    const int idle = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(idle, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(listener.boundPort()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The connection is opened but nothing is sent on it, and it stays open until the end of the
    // test.
    ASSERT_EQ(::connect(idle, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    // A listener that served one connection at a time would sit on the idle one, and this request
    // would run into the client's two-second limit.
    auto res = Client().Get("/?token=second");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    ASSERT_TRUE(WaitHanded(1));
    EXPECT_EQ(Handed(), (std::vector<std::optional<std::string>>{"second"}));
    ::close(idle);
}

TEST_F(LoopbackTokenListenerTest, WithNoTokenInTimeItStopsAndHandsOverNone) {
    Start(150ms);
    // The 50 ms window ends well before the 150 ms time-out; the next wait then uses the default
    // three seconds.
    EXPECT_FALSE(WaitHanded(1, 50ms)) << "not before the time-out";
    ASSERT_TRUE(WaitHanded(1));
    // The time-out is handed over as none, not as an empty text.
    EXPECT_EQ(Handed(), (std::vector<std::optional<std::string>>{std::nullopt}));
    ExpectStopped();
}

TEST_F(LoopbackTokenListenerTest, APortInUseIsAFailedStart) {
    Start();
    LoopbackTokenListener second;
    // The first listener still holds this port, so Start has to report false and must not leave
    // the second one waiting.
    second.port = listener.boundPort();
    EXPECT_FALSE(second.Start([](std::optional<std::string>) {}));
    EXPECT_FALSE(second.waiting());
}

}  // namespace
}  // namespace game::testing
