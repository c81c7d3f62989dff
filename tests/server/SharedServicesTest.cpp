// The shared services in one process with the game's HTTP client: accounts,
// documents and functions answered over loopback with the embedded services'
// answers and contract (never inside the call, errors with their codes), a
// session's reach limited to its own account, the bounds on requests, and a
// service that cannot be reached failing the calls as the game expects.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <thread>

#include "ServerFixture.h"
#include "apps/services/ServicesHost.h"
#include "engine/core/World.h"
#include "server/RemoteServices.h"

namespace server::testing {
namespace {

using engine::Json;
using FnCode = engine::FunctionErrorCode;

// A host on a free port of 127.0.0.1, served from a thread of its own.
struct Host {
    // Host, port and password iterations are overwritten whatever the caller passes. Port 0 asks
    // the system for a free port, so tests running side by side do not collide.
    explicit Host(services::HostOptions o) {
        o.host = "127.0.0.1";
        o.port = 0;
        o.passwordIterations = 1000;
        host = std::make_unique<services::ServicesHost>(o);
        // Binding happens here, before the thread starts, so the chosen port can be read as soon
        // as the constructor returns.
        EXPECT_TRUE(host->Bind());
        // The thread keeps this pointer, so a Host must stay where it was built and must not be
        // moved.
        thread = std::thread([this] { host->Serve(); });
    }
    // Stop must come before join: Serve runs on that thread, and join would wait for as long as it
    // serves. Destroying the thread without joining it would end the process. The members go only
    // after this body, so the host outlives its thread.
    ~Host() {
        host->Stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(host->port()); }
    std::unique_ptr<services::ServicesHost> host;
    std::thread thread;
};

// Fixture with a world to step and a data directory, but no host yet: each test picks its options
// and calls Start. Clients are locals of the test body, so they are gone before the host is
// stopped.
struct SharedServicesTest : ::testing::Test {
    SharedServicesTest() { world.MakeCurrent(); }
    ~SharedServicesTest() override { fs::remove_all(dir); }

    // Must run before Client() is called without an address. The host is built in place inside the
    // optional, because its thread points back at it.
    void Start(services::HostOptions o = {}) {
        o.dataDir = dir;
        host.emplace(o);
    }
    // An empty url means the fixture's own host, which must have been started. A given url needs
    // no host at all. The two time limits add up to 2.5 s, well inside the 5 s for which Await
    // steps, so a call that times out is still seen as an answer.
    std::shared_ptr<RemoteServices> Client(const std::string& url = {}) {
        return RemoteServices::Open(RemoteOptions{url.empty() ? host->url() : url, std::chrono::milliseconds(500),
                                                  std::chrono::milliseconds(2000)});
    }

    // The answer arrives in a later frame; frames are stepped for at most 5 s.
    template <class T, class Begin>
    engine::ServiceResult<T> Await(Begin begin) {
        // Empty until the callback has run, which tells a missing answer apart from one that
        // carries an error.
        std::optional<engine::ServiceResult<T>> got;
        begin([&](const engine::ServiceResult<T>& r) { got = r; });
        // Checked before any frame is stepped: a callback run inside the call itself would already
        // have filled the result.
        EXPECT_FALSE(got) << "answered inside the call";
        world.Step(1.0 / 120);
        for (int i = 0; i < 5000 && !got; ++i) {
            // The exchange with the service takes real time, which stepping the world alone does
            // not give it.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            world.Step(1.0 / 120);
        }
        EXPECT_TRUE(got) << "no answer";
        // The expectation above has already failed the test when nothing came. A canceled result
        // gives the caller something to examine instead of an empty optional.
        return got ? *got : engine::ServiceResult<T>::Canceled();
    }
    engine::ServiceResult<engine::AccountUser> SignUp(RemoteServices& c, const std::string& email) {
        return Await<engine::AccountUser>(
            [&](auto cb) { c.CreateUserWithEmailAndPassword(email, "pass-" + email, cb); });
    }
    // A payload of nullopt is a call without an argument, which is not the same as one with an
    // empty object.
    engine::ServiceResult<Json> Call(RemoteServices& c, const std::string& name, std::optional<Json> payload) {
        return Await<Json>([&](auto cb) { c.Call(GameFunctions::kGameRegion, name, payload, cb); });
    }
    engine::ServiceResult<engine::DocumentSnapshot> Get(RemoteServices& c, const std::string& collection,
                                                        const std::string& id) {
        return Await<engine::DocumentSnapshot>([&](auto cb) { c.GetDocument(collection, id, cb); });
    }
    // The auth and function codes are read from the first underlying error, while the text for the
    // player is on the outer one. Gives null when there is no error, so a result that might have
    // succeeded needs a check before the pointer is used.
    static const engine::ServiceError* First(const std::optional<engine::ServiceError>& e) {
        return e ? e->FirstUnderlying() : nullptr;
    }

    // Declared first and so destroyed last, after the host.
    engine::World world;
    fs::path dir = FreshDir("shared");
    std::optional<Host> host;
};

TEST_F(SharedServicesTest, TwoClientsShareTheStoreWithTheEmbeddedAnswers) {
    Start();
    auto a = Client(), b = Client();
    auto upA = SignUp(*a, "ann@example.org");
    ASSERT_TRUE(upA.ok());
    EXPECT_EQ(a->CurrentUser()->userId, upA.value.userId);
    // Signing up makes only the account; this call makes the player document that the reads below
    // expect.
    ASSERT_TRUE(Call(*a, "createPlayerData", Json{{"username", "Ann"}}).ok());
    ASSERT_TRUE(SignUp(*b, "bob@example.org").ok());

    // An account error crosses the wire with its code, a function refusal with its message.
    auto again = SignUp(*b, " ANN@example.org ");
    ASSERT_TRUE(First(again.error));
    EXPECT_EQ(First(again.error)->authCode, engine::AuthError::EmailAlreadyInUse);
    // The refused sign-up left b signed in as bob, so this call gets as far as the name check.
    // That check ignores case too: "ann" collides with "Ann".
    auto taken = Call(*b, "createPlayerData", Json{{"username", "ann"}});
    ASSERT_TRUE(taken.faulted());
    EXPECT_EQ(taken.error->message, "Name already exists.");
    EXPECT_EQ(First(taken.error)->functionCode, FnCode::AlreadyExists);
    ASSERT_TRUE(Call(*b, "createPlayerData", Json{{"username", "Bob"}}).ok());

    // A player document has the account's user id as its own id.
    auto own = Get(*a, "players", upA.value.userId);
    ASSERT_TRUE(own.ok());
    EXPECT_TRUE(own.value.exists);
    // The call sent only a username, so the coins were put there by the service.
    EXPECT_EQ(own.value.data["coin"], GameFunctions::kWelcomeCoins);
    EXPECT_EQ(own.value.data["username"], "Ann");
    // The second client reads the first one's profile by no path.
    auto others = Get(*b, "players", upA.value.userId);
    ASSERT_TRUE(others.faulted());
    EXPECT_EQ(First(others.error)->functionCode, FnCode::PermissionDenied);
    // The leaderboard is no account's own document, and a signed-in client may read it.
    EXPECT_TRUE(Get(*b, "New_Leaderboard", "LeaderboardList").ok());

    // The rank counts both players: the store is one.
    auto rank = Call(*b, "getMyRank", std::nullopt);
    ASSERT_TRUE(rank.ok()) << (rank.error ? rank.error->FullText() : "");

    a->SignOut();
    EXPECT_FALSE(a->CurrentUser());
    // The call is still made after the sign-out, and its refusal arrives in a later frame like
    // other answers.
    auto signedOut = Call(*a, "getMyRank", std::nullopt);
    ASSERT_TRUE(signedOut.faulted());
    EXPECT_EQ(First(signedOut.error)->functionCode, FnCode::Unauthenticated);
}

// Requests the way a client other than the game could send them.
TEST_F(SharedServicesTest, RequestsOutsideTheirSessionOrBoundsAreRefused) {
    Start();
    // The first host is the fixture's optional, the second the ServicesHost inside it.
    httplib::Client http("127.0.0.1", host->host->port());
    auto signUp = [&](const std::string& email) {
        auto r = http.Post("/v1/accounts/signUp", Json{{"email", email}, {"password", "secret-1"}}.dump(),
                           "application/json");
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return one.
        EXPECT_TRUE(r && r->status == 200);
        return r ? Json::parse(r->body)["value"] : Json();
    };
    const Json me = signUp("me@example.org"), other = signUp("other@example.org");
    const std::string mine = me["token"], otherId = other["user"]["userId"], myId = me["user"]["userId"];
    // One request and the refusal it must get. An empty token sends no Authorization header, and
    // both the HTTP status and the code in the body are compared.
    struct Case {
        const char* what;
        const char* path;
        std::string token;
        std::string body;
        int status;
        FnCode code;
    };
    // Three cases send this same body, so only the token decides between 401 and 403. The other
    // account never created a player document, so the 403 does not depend on one being there.
    const std::string getOther = Json{{"collection", "players"}, {"id", otherId}}.dump();
    // The oversized body is 131072 spaces, which is not JSON either. The expected 413 instead of
    // 400 therefore shows that size is judged before content.
    const Case cases[] = {
        {"no token", "/v1/documents/get", "", getOther, 401, FnCode::Unauthenticated},
        {"an unknown token", "/v1/documents/get", std::string(64, 'a'), getOther, 401, FnCode::Unauthenticated},
        {"another account's document", "/v1/documents/get", mine, getOther, 403, FnCode::PermissionDenied},
        {"another account's id in any collection", "/v1/documents/set", mine,
         Json{{"collection", "notes"}, {"id", otherId}, {"fields", Json::object()}, {"merge", false}}.dump(), 403,
         FnCode::PermissionDenied},
        {"a function on another's behalf", "/v1/functions/call", mine,
         Json{{"region", GameFunctions::kGameRegion}, {"name", "getMyRank"}, {"uid", otherId}}.dump(), 403,
         FnCode::PermissionDenied},
        {"an oversized request", "/v1/documents/get", mine, std::string(128 * 1024, ' '), 413, FnCode::OutOfRange},
        {"a body that is no object", "/v1/documents/get", mine, "[1]", 400, FnCode::InvalidArgument},
        {"fault injection without the test flag", "/v1/test/failNext", mine,
         Json{{"function", "getMyRank"}, {"count", 1}}.dump(), 404, FnCode::NotFound},
    };
    for (const Case& c : cases) {
        httplib::Headers headers;
        if (!c.token.empty()) headers.emplace("Authorization", "Bearer " + c.token);
        auto r = http.Post(c.path, headers, c.body, "application/json");
        // The lines below use the reply, so a request without one ends the test here.
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what;
        const Json reply = Json::parse(r->body, nullptr, false);
        // The default is true, so a reply that lacks the field fails the check instead of passing
        // as a refusal.
        EXPECT_EQ(reply.value("ok", true), false) << c.what;
        // The code travels as the number of its enum value, in the first inner error.
        EXPECT_EQ(reply["error"]["inner"][0]["functionCode"], static_cast<int>(c.code)) << c.what << r->body;
    }
    // The same session reaches its own account's document.
    auto own = http.Post("/v1/documents/get", {{"Authorization", "Bearer " + mine}},
                         Json{{"collection", "players"}, {"id", myId}}.dump(), "application/json");
    ASSERT_TRUE(own);
    // No player document was created for this account either: reading a missing one within reach
    // is answered with 200, not refused.
    EXPECT_EQ(own->status, 200);
}

// Sign-ups and sign-ins at once: the writer takes them together, and each
// answer is its own. Two sign-ups of one address: exactly one account. A
// token answered works at once; a wrong password gets none.
TEST_F(SharedServicesTest, SignUpsAndSignInsAtOnceEachGetTheirOwnAnswer) {
    Start();
    constexpr int kClients = 12;
    // Status 0 stands for a request that got no HTTP reply.
    struct Outcome {
        int status = 0;
        Json reply;
    };
    auto post = [&](const std::string& path, const Json& body, const std::string& token = {}) {
        // Each request has a client of its own, so the threads share no connection.
        httplib::Client http("127.0.0.1", host->host->port());
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        auto r = http.Post(path, headers, body.dump(), "application/json");
        return r ? Outcome{r->status, Json::parse(r->body, nullptr, false)} : Outcome{};
    };
    auto code = [](const Outcome& o) { return o.reply["error"]["inner"][0]["authCode"]; };
    auto email = [](int i) { return "many" + std::to_string(i % (kClients - 1)) + "@example.org"; };
    // Sized before the threads start. Each thread writes only its own element, so no lock is
    // needed, and the results are read after the joins.
    std::vector<Outcome> ups(kClients);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)  // the last one signs up with the first one's address
        threads.emplace_back([&, i] {
            // Clients 0 and 11 send the same password as well, so it fits the account whichever of
            // them wins.
            ups[i] = post("/v1/accounts/signUp", {{"email", email(i)}, {"password", "secret-" + email(i)}});
        });
    for (auto& t : threads) t.join();
    // The vector is used again for the sign-ins, and joining an already joined thread throws.
    threads.clear();
    int made = 0;
    for (int i = 0; i < kClients; ++i) {
        // A refused sign-up also comes with status 200. Only the ok field tells the two apart,
        // unlike the 401 and 403 of session errors.
        ASSERT_EQ(ups[i].status, 200) << i;
        if (ups[i].reply.value("ok", false)) {
            ++made;
            EXPECT_EQ(ups[i].reply["value"]["user"]["email"], email(i));
        } else {
            EXPECT_EQ(code(ups[i]), static_cast<int>(engine::AuthError::EmailAlreadyInUse));
        }
    }
    EXPECT_EQ(made, kClients - 1) << "one account per address";

    std::vector<Outcome> ins(kClients), reads(kClients);
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            // Even clients use the right password, odd ones a wrong one. Clients 0 and 11 thus try
            // the same account at once, one rightly and one wrongly, and must not get each other's
            // answer.
            const bool right = i % 2 == 0;
            const std::string password = right ? "secret-" + email(i) : "wrong-pass";
            ins[i] = post("/v1/accounts/signIn", {{"email", email(i)}, {"password", password}});
            // Without a token there is nothing to read with, so the read outcome keeps its status
            // 0.
            if (!ins[i].reply.value("ok", false)) return;
            const Json value = ins[i].reply["value"];
            reads[i] = post("/v1/documents/get", {{"collection", "notes"}, {"id", value["user"]["userId"]}},
                            value["token"].get<std::string>());
        });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kClients; ++i) {
        SCOPED_TRACE(i);
        if (i % 2 == 0) {
            ASSERT_TRUE(ins[i].reply.value("ok", false)) << ins[i].reply.dump();
            EXPECT_EQ(ins[i].reply["value"]["user"]["email"], email(i));
            EXPECT_EQ(reads[i].status, 200) << "the answered token works at once";
        } else {
            EXPECT_FALSE(ins[i].reply.value("ok", true));
            EXPECT_EQ(code(ins[i]), static_cast<int>(engine::AuthError::WrongPassword));
        }
    }
}

TEST_F(SharedServicesTest, AnExpiredSessionIsRefused) {
    services::HostOptions o;
    o.sessionLifetime = std::chrono::seconds(0);  // a session ends as it starts
    Start(o);
    auto c = Client();
    // Signing up needs no earlier session, so it succeeds even here; the call after it is the
    // first to use the token.
    ASSERT_TRUE(SignUp(*c, "late@example.org").ok());
    auto r = Call(*c, "getMyRank", std::nullopt);
    ASSERT_TRUE(r.faulted());
    EXPECT_EQ(First(r.error)->functionCode, FnCode::Unauthenticated);
    EXPECT_EQ(r.error->message, "The session has ended: sign in again.");
}

// Reads and the functions that only read go to connections of their own:
// while another program holds the file's write lock, they answer with what is
// committed, and a write made just before is there.
TEST_F(SharedServicesTest, ReadsAnswerWhileTheWriteLockIsHeldElsewhere) {
    Start();
    auto c = Client();
    auto up = SignUp(*c, "reader@example.org");
    ASSERT_TRUE(up.ok());
    ASSERT_TRUE(Call(*c, "createPlayerData", Json{{"username", "Reader"}}).ok());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / LocalServices::kFileName).c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once. A plain BEGIN would take none before its first
    // write, and the test would prove nothing.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto own = Get(*c, "players", up.value.userId);
    ASSERT_TRUE(own.ok());
    EXPECT_EQ(own.value.data["username"], "Reader");
    for (const char* name : {"getMyRank", "play"}) {
        auto r = Call(*c, name, Json{{"lifeInput", 1}});
        EXPECT_TRUE(r.ok()) << name << ": " << (r.error ? r.error->FullText() : "");
    }
    // The only player in the store, hence rank 1.
    EXPECT_EQ(Call(*c, "getMyRank", std::nullopt).value["rank"], 1);
    // A writing function waits for the lock like any writer, and is refused once it gives up.
    auto blocked = Call(*c, "upgradeSkill", Json{{"upgradeSkill", "wings"}});
    EXPECT_TRUE(blocked.faulted());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The same call with the same payload now succeeds, so it was the lock that failed it and not
    // the player's coins.
    EXPECT_TRUE(Call(*c, "upgradeSkill", Json{{"upgradeSkill", "wings"}}).ok());
}

TEST_F(SharedServicesTest, AClientOverItsRateIsToldToWait) {
    services::HostOptions o;
    o.requestsPerSecond = 1;
    o.burst = 3;
    Start(o);
    auto c = Client();
    ASSERT_TRUE(SignUp(*c, "fast@example.org").ok());
    int refused = 0;
    for (int i = 0; i < 6; ++i) {
        auto r = Call(*c, "getMyRank", std::nullopt);
        // Only refusals for the rate count. This account has no player document, so a call may
        // fail for another reason and must not be mistaken for one.
        if (r.faulted() && First(r.error)->functionCode == FnCode::ResourceExhausted) ++refused;
    }
    // Six calls against a burst of 3 leave 3 refused, or 4 if the sign-up used up one of the
    // burst.
    EXPECT_GE(refused, 3) << "3 at once, then about one a second";
    EXPECT_LE(refused, 5);
}

TEST_F(SharedServicesTest, TheTestFlagLetsTheNextCallsFail) {
    services::HostOptions o;
    o.testFaults = true;
    Start(o);
    auto c = Client();
    ASSERT_TRUE(SignUp(*c, "faulty@example.org").ok());
    ASSERT_TRUE(Call(*c, "createPlayerData", Json{{"username", "Faulty"}}).ok());
    // Await handles only service results, so this plain answer is waited for by a loop of the same
    // kind.
    std::optional<RemoteServices::Answer> set;
    c->Request("/v1/test/failNext", Json{{"function", "getMyRank"}, {"count", 1}},
               [&](const RemoteServices::Answer& a) { set = a; });
    for (int i = 0; i < 5000 && !set; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        world.Step(1.0 / 120);
    }
    // The fault must be in place before the next call is sent, or that call could go through.
    ASSERT_TRUE(set && set->ok);
    auto failed = Call(*c, "getMyRank", std::nullopt);
    ASSERT_TRUE(failed.faulted());
    EXPECT_EQ(First(failed.error)->functionCode, FnCode::Unavailable);
    EXPECT_TRUE(Call(*c, "getMyRank", std::nullopt).ok()) << "one call failed, the next one goes through";
}

// A port that takes connections and never answers (a bound socket nobody
// serves): each call times out and fails in a later frame with the error the
// game shows for an unreachable service.
TEST_F(SharedServicesTest, AnUnreachableServiceFailsEachCallAsTheGameExpects) {
    int port = 0;
    {
        httplib::Server probe;
        port = probe.bind_to_any_port("127.0.0.1");
    }
    // A failed bind gives a negative port, and no usable address could be made from it.
    ASSERT_GT(port, 0);
    auto c = Client("http://127.0.0.1:" + std::to_string(port));
    auto up = SignUp(*c, "nobody@example.org");
    ASSERT_TRUE(First(up.error));
    // The same cause shows as an auth code on account calls and as a function code on function
    // calls.
    EXPECT_EQ(First(up.error)->authCode, engine::AuthError::NetworkRequestFailed);
    EXPECT_FALSE(c->CurrentUser());
    auto call = Call(*c, "getMyRank", std::nullopt);
    ASSERT_TRUE(call.faulted());
    EXPECT_EQ(call.error->message, "The service is unavailable.");
    // Nobody is signed in, yet the code is not Unauthenticated: the client does not refuse the
    // call itself for want of a session.
    EXPECT_EQ(First(call.error)->functionCode, FnCode::Unavailable);
    EXPECT_TRUE(Get(*c, "players", "x").faulted());
}

// Needs no fixture, as the address is checked when the client is opened and no service has been
// started.
TEST(RemoteServicesUrlTest, OnlyPlainHttpWithAPortIsAccepted) {
    // Each address breaks one rule: wrong scheme, no scheme, no port, port 0, a port above 65535,
    // a path, and an empty host.
    for (const char* bad : {"https://127.0.0.1:80", "127.0.0.1:80", "http://127.0.0.1", "http://127.0.0.1:0",
                            "http://127.0.0.1:99999", "http://127.0.0.1:80/path", "http://:80"})
        EXPECT_THROW(RemoteServices::Open(RemoteOptions{bad}), std::invalid_argument) << bad;
    // A lone trailing slash is accepted, unlike a path.
    EXPECT_NO_THROW(RemoteServices::Open(RemoteOptions{"http://127.0.0.1:8790/"}));
}

}  // namespace
}  // namespace server::testing
