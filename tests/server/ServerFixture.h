/*
 * Gives each test its own data directory, world and local services, and turns calls answered by
 * callback into plain return values. A call goes through Await, which steps the world until the
 * callback has stored a result or the frame limit is reached. Helpers build on that to create
 * accounts and profiles, while Player and Snapshot read the store directly without a service call.
 */
#pragma once
// A world to run the service queue and local services in a fresh data
// directory; calls are made as the game makes them and the frames are stepped
// until the answer arrives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/World.h"
#include "server/LocalServices.h"

namespace server::testing {

namespace fs = std::filesystem;

// The process id and the test's name keep parallel runs apart, and leftovers under the same name
// are removed. The directory itself is not created here. It must be called while a test is
// running, since GoogleTest has no current test info otherwise.
inline fs::path FreshDir(const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() /
                   ("svc-" + tag + "-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    fs::remove_all(dir);
    return dir;
}

struct ServerFixture : ::testing::Test {
    ServerFixture() {
        world.MakeCurrent();
        dir = FreshDir("srv");
        Open();
    }
    ~ServerFixture() override {
        // The services are released before their data directory is deleted. Members of a derived
        // fixture, such as a wrapper sharing the services, are already gone by then.
        services.reset();
        fs::remove_all(dir);
    }
    // Can be called again within a test to reopen the same data, with functionOptions changed
    // beforehand if needed. The reset comes first so that the old services let go before new ones
    // open the directory.
    void Open() {
        services.reset();
        LocalServicesOptions o;
        o.dataDir = dir;
        o.passwordIterations = 1000;  // the stored form keeps its own count
        o.functions = functionOptions;
        services = LocalServices::Open(o);
    }
    void Frame() { world.Step(1.0 / 120); }

    // Runs start with a callback that stores the result. An answer inside the call counts as a
    // failure, as the game gets its answers in later frames. If none comes within maxFrames, the
    // test is marked failed and a canceled result is returned, so the caller still has a value to
    // look at.
    template <class T, class Start>
    engine::ServiceResult<T> Await(Start start, int maxFrames = 5) {
        std::optional<engine::ServiceResult<T>> got;
        start([&](const engine::ServiceResult<T>& r) { got = r; });
        EXPECT_FALSE(got) << "answered inside the call";
        for (int i = 0; i < maxFrames && !got; ++i) Frame();
        EXPECT_TRUE(got) << "no answer";
        return got ? *got : engine::ServiceResult<T>::Canceled();
    }

    engine::ServiceResult<engine::AccountUser> SignUp(const std::string& email, const std::string& password) {
        return Await<engine::AccountUser>([&](auto cb) { services->CreateUserWithEmailAndPassword(email, password, cb); });
    }
    engine::ServiceResult<engine::AccountUser> SignIn(const std::string& email, const std::string& password) {
        return Await<engine::AccountUser>([&](auto cb) { services->SignInWithEmailAndPassword(email, password, cb); });
    }
    engine::ServiceResult<engine::Json> Call(const std::string& name, std::optional<engine::Json> payload = std::nullopt,
                                             const std::string& region = GameFunctions::kGameRegion) {
        return Await<engine::Json>([&](auto cb) { services->Call(region, name, payload, cb); });
    }
    // A signed-in player with a profile.
    std::string NewPlayer(const std::string& name, const std::string& email = "") {
        const std::string mail = email.empty() ? name + "@example.org" : email;
        auto up = SignUp(mail, "secret-" + name);
        EXPECT_TRUE(up.ok()) << name;
        auto made = Call("createPlayerData", engine::Json{{"username", name}});
        EXPECT_TRUE(made.ok()) << (made.error ? made.error->FullText() : "");
        return up.value.userId;
    }
    // A player without a stored document comes back as JSON null.
    engine::Json Player(const std::string& uid) {
        auto doc = services->store().GetDocument("players", uid);
        return doc ? *doc : engine::Json(nullptr);
    }
    // Every stored row: the whole state a refused call must leave as it was.
    std::string Snapshot() {
        std::string out;
        // Sorting makes equal contents give equal text. COALESCE is needed because joining a NULL
        // in SQL makes the whole row NULL, which would hide the account's other columns. A new
        // table needs its own query here to be compared.
        for (const char* q : {"SELECT collection || '/' || id || '=' || data FROM documents ORDER BY 1",
                              "SELECT uid || email || COALESCE(password_hash, '') FROM accounts ORDER BY 1",
                              "SELECT name_key || uid FROM player_names ORDER BY 1",
                              "SELECT uid || row FROM leaderboard_rows ORDER BY 1",
                              "SELECT uid || started FROM applied_runs ORDER BY 1"}) {
            auto& s = services->store().db().Prepare(q);
            while (s.Step()) out += s.Text(0) + "\n";
            s.Reset();
        }
        return out;
    }
    // Gives an empty text when there is no error or no underlying one, so callers can search the
    // result without checking first.
    static std::string FirstMessage(const engine::ServiceResult<engine::Json>& r) {
        if (!r.error) return "";
        auto* e = r.error->FirstUnderlying();
        return e ? e->message : "";
    }

    engine::World world;
    fs::path dir;
    FunctionOptions functionOptions;
    std::shared_ptr<LocalServices> services;
};

}  // namespace server::testing
