// The restore at start: on the phone build the account the device kept signed
// in comes back once the services' check says they are there; the desktop
// build never restores.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/services/DependencyCheck.h"
#include "engine/services/HostedServices.h"
#include "game/online/OnlineManager.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "tests/game/online/FakeServices.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {
namespace {

// Answers inside the call itself, so a caller has its status before CheckAndFixDependencies
// returns and no extra frames are needed for the reply.
struct FakeDependencies : engine::DependencyCheck {
    void CheckAndFixDependencies(engine::ServiceCallback<engine::DependencyStatus> done) override {
        ++checks;
        done(engine::ServiceResult<engine::DependencyStatus>::Ok(status));
    }
    engine::DependencyStatus status = engine::DependencyStatus::Available;
    // Lets a case tell a check that failed (1) from a check that was not made (0).
    int checks = 0;
};

class RestoreTest : public RunCoreTest {
protected:
    // The platform is static state that outlives the fixture, so it goes back to Desktop here;
    // otherwise a later test in the same process would start as a phone.
    void TearDown() override {
        engine::Application::SetPlatform(engine::Application::Platform::Desktop);
        RunCoreTest::TearDown();
    }
    // Starts the game with these services and the device's kept account.
    void Start(engine::Application::Platform platform, engine::DependencyStatus status, bool kept) {
        // Platform, status, account and services must all be in place before BuildGame, because
        // the restore runs while the game starts.
        engine::Application::SetPlatform(platform);
        dependencies->status = status;
        // With kept false the account is left as it stands, so a caller that reuses the fakes has
        // to reset it first.
        if (kept) accounts->current = engine::AccountUser{"uid-kept", "kept@example.test", ""};
        // make_unique builds the new scope before the assignment destroys the old one. The loop
        // therefore resets scope after each case, so that two never overlap.
        scope = std::make_unique<engine::HostedServices::Scope>(
            engine::ServiceSet{accounts, documents, functions, dependencies, nullptr, nullptr, nullptr});
        BuildGame();
        Step();
    }
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();
    std::shared_ptr<FakeDocuments> documents = std::make_shared<FakeDocuments>();
    std::shared_ptr<FakeFunctions> functions = std::make_shared<FakeFunctions>();
    std::shared_ptr<FakeDependencies> dependencies = std::make_shared<FakeDependencies>();
    std::unique_ptr<engine::HostedServices::Scope> scope;
};

TEST_F(RestoreTest, ThePhoneTakesBackTheKeptAccountAfterShowingTheLoginPanel) {
    using engine::Application;
    using engine::DependencyStatus;
    // The desktop row has both a kept account and available services, so its zero checks and
    // missing restore can only come from the platform. The missing-services row keeps an account
    // too, which shows that the check's answer decides.
    const struct {
        const char* what;
        Application::Platform platform;
        DependencyStatus status;
        bool kept, restored;
        int checks;
    } cases[] = {
        {"phone, kept account", Application::Platform::Phone, DependencyStatus::Available, true, true, 1},
        {"phone, nobody kept", Application::Platform::Phone, DependencyStatus::Available, false, false, 1},
        {"phone, services missing", Application::Platform::Phone, DependencyStatus::UnavailableMissing, true, false, 1},
        {"desktop", Application::Platform::Desktop, DependencyStatus::Available, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fakes are made once per test and shared by the four rows, so the account and the
        // counter would carry over from the row before.
        accounts->current.reset();
        dependencies->checks = 0;
        engine::LogCapture log;
        Start(c.platform, c.status, c.kept);
        OnlineManager* online = OnlineManager::Instance();
        ASSERT_NE(online, nullptr);
        EXPECT_EQ(dependencies->checks, c.checks);
        EXPECT_EQ(online->IsLoggedIn(), c.restored);
        EXPECT_EQ(GameManager::Instance()->CurrentState(), c.restored ? GameState::MainMenu : GameState::Login);
        UIManager& m = *UIManager::Instance();
        EXPECT_EQ(m.mainMenu->activeSelf(), c.restored);
        EXPECT_TRUE(m.loginPanel->activeSelf()) << "the login panel shows first either way";
        // Long enough for the slide to end. A restored row has the panel active before this step
        // and inactive after it; the other rows keep it active.
        StepSeconds(2.3);
        EXPECT_EQ(m.loginPanel->activeSelf(), !c.restored) << "and slides away after a restore";
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "Services not available"),
                  c.status != DependencyStatus::Available);
        EXPECT_EQ(log.Contains("Sign-in restore skipped on the desktop"), c.platform == Application::Platform::Desktop);
        // The kept instance starts once per application: the next case gets a fresh one.
        engine::Operations::Clear();
        // Destroyed at once because the next BuildGame follows with no frame between. The online
        // pointer dangles from here on.
        world.DestroyImmediate(&online->gameObject());
        scope.reset();
    }
}

}  // namespace
}  // namespace game::testing
