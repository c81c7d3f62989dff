// The advert state machine against the local advertising stand-in: what each
// outcome of a rewarded request does to the reward, the continue lock, the
// units' readiness and the full-screen flags; the interstitial; the desktop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/online/AdsManager.h"
#include "game/profile/PlayerData.h"
#include "game/run/GameManager.h"
#include "game/run/RefHolder.h"
#include "game/ui/UIManager.h"
#include "server/LocalAdverts.h"
#include "tests/game/online/FakeServices.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {
namespace {

using Outcome = server::LocalAdverts::Outcome;

class AdvertTest : public RunCoreTest {
protected:
    void TearDown() override {
        // The sink captures this fixture and writes to boxes, so it must be removed before the
        // fixture goes. The platform is a global setting and is put back for the tests that
        // follow.
        engine::Log::RemoveSink(sink);
        engine::Application::SetPlatform(engine::Application::Platform::Desktop);
        RunCoreTest::TearDown();
    }
    // The game on the phone build (or the desktop) with the stand-in; the
    // outcomes are queued before the first loads.
    void Start(bool phone, const std::vector<Outcome>& beforeLoads = {}) {
        // The platform, the queued outcomes and the services must all be in place before
        // BuildGame, because the first loads run in the steps right after it.
        engine::Application::SetPlatform(phone ? engine::Application::Platform::Phone
                                               : engine::Application::Platform::Desktop);
        for (Outcome o : beforeLoads) adverts->SetNextOutcome(o);
        // Goes on top of the set that fakes installed, with the same three fakes plus the adverts
        // and the window. On the desktop both of these are null, so the window object kept here is
        // never reached by the game.
        scope = std::make_unique<engine::HostedServices::Scope>(engine::ServiceSet{
            fakes.accounts, fakes.documents, fakes.functions, nullptr, nullptr, phone ? adverts : nullptr,
            phone ? window : nullptr});
        // Error boxes are observed through the log. The test for position 0 keeps lines that start
        // with the prefix, and 11 is the prefix's length, so boxes holds the bare message.
        sink = engine::Log::AddSink([this](engine::LogLevel, std::string_view text) {
            if (text.rfind("Error box: ", 0) == 0) boxes.push_back(std::string(text.substr(11)));
        });
        BuildGame();
        Step(3);  // initialised, then both units loaded
        ads = AdsManager::Instance();
        ASSERT_NE(ads, nullptr);
    }
    void GameOver() {
        GameManager::Instance()->SetGameState(GameState::Playing);
        GameManager::Instance()->SetGameState(GameState::GameOver);
    }

    FakeServices fakes;
    std::shared_ptr<server::LocalAdverts> adverts = std::make_shared<server::LocalAdverts>();
    std::shared_ptr<server::LocalPhoneWindow> window = std::make_shared<server::LocalPhoneWindow>();
    // Declared after fakes, so this inner scope ends before the one inside fakes and the two
    // unwind in reverse order of installation.
    std::unique_ptr<engine::HostedServices::Scope> scope;
    AdsManager* ads = nullptr;
    std::vector<std::string> boxes;
    int sink = 0;
};

// One row per way a rewarded request can end. The queued load outcomes decide whether there is an
// advert to show at all, and show is the outcome queued just before the request.
struct RewardedCase {
    const char* what;
    std::vector<Outcome> beforeLoads;
    Outcome show;
    bool rewarded;           // the continue ran
    bool readyAfter;         // the rewarded unit is loaded again afterwards
    bool notReadyBox;        // "Ad not ready yet..." shown
};

class AdvertContinueTest : public AdvertTest, public ::testing::WithParamInterface<RewardedCase> {};

// Follows one "Respawn" request from the press to its end: the lock is taken, a credit press is
// held off, then the outcome arrives and the lock is released. Only a completed advert uses up a
// continue and resumes the run.
TEST_P(AdvertContinueTest, EachOutcomeEndsTheLockOnce) {
    {
        const RewardedCase& c = GetParam();
        Start(/*phone=*/true, c.beforeLoads);
        // Queued load failures leave the unit not ready. Two are needed because the rewarded and
        // the interstitial unit each load once at the start.
        EXPECT_EQ(ads->rewardedReady, c.beforeLoads.empty());
        GameOver();
        UIManager& m = *UIManager::Instance();
        RefHolder& run = *RefHolder::Instance();
        const int continues = run.RespawnAmount;
        adverts->SetNextOutcome(c.show);
        // Clears the flags, so whatever is found at the end was set by the advert's ending and not
        // by an earlier step.
        window->SetSystemUiVisibility(0);

        m.ShowRewardedAd("Respawn");
        EXPECT_EQ(ads->currentRewardType, "Respawn");
        if (!c.notReadyBox) {
            EXPECT_TRUE(run.continuePending());
            EXPECT_FALSE(m.respawnButton->interactable);
            EXPECT_FALSE(m.creditButton->interactable) << "the credit continue waits too";
            // Calls the handler directly, past the disabled button, to show that the pending
            // continue itself blocks the payment.
            m.onUseCreditClick();
            EXPECT_TRUE(fakes.functions->calls.empty()) << "no credit continue while the advert runs";
        }
        // Gives the advert time to end and, where a new load is asked for, the unit time to become
        // ready again.
        Step(4);

        EXPECT_EQ(run.RespawnAmount, continues - (c.rewarded ? 1 : 0));
        EXPECT_EQ(GameManager::Instance()->CurrentState(), c.rewarded ? GameState::Playing : GameState::GameOver);
        EXPECT_FALSE(run.continuePending()) << "released however the advert ended";
        // Releasing the lock does not simply enable both buttons: they depend on whether any
        // continues are left after the reward.
        const bool left = run.RespawnAmount > 0;
        EXPECT_EQ(m.respawnButton->interactable, left);
        EXPECT_EQ(m.creditButton->interactable, left);
        EXPECT_EQ(ads->rewardedReady, c.readyAfter);
        EXPECT_EQ(boxes, c.notReadyBox ? std::vector<std::string>{AdsManager::kNotReadyText}
                                       : std::vector<std::string>{});
        // A shown advert that ended (completed or skipped) restores full screen.
        const bool ended = !c.notReadyBox && c.show != Outcome::FailShow;
        EXPECT_EQ(window->flags(), ended ? AdsManager::kFullScreenFlags : 0);
    }
}

// Tests are named by index, since the descriptions contain spaces and punctuation that gtest does
// not accept in a name.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AdvertContinueTest,
    ::testing::Values(RewardedCase{"watched to the end", {}, Outcome::Complete, true, true, false},
                      RewardedCase{"closed early", {}, Outcome::Skip, false, true, false},
                      RewardedCase{"failed to show (no new load)", {}, Outcome::FailShow, false, false, false},
                      RewardedCase{"never loaded: asked for again", {Outcome::FailLoad, Outcome::FailLoad},
                                   Outcome::Complete, false, true, true}),
    [](const ::testing::TestParamInfo<RewardedCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(AdvertTest, RewardTypesAndTheInterstitial) {
    Start(/*phone=*/true);
    GameOver();
    PlayerData& profile = *PlayerData::Instance();
    RefHolder& run = *RefHolder::Instance();
    const int continues = run.RespawnAmount;
    const int hearts = profile.heartAmount;

    UIManager::Instance()->ShowRewardedAd("Heart");
    Step(4);
    EXPECT_EQ(profile.heartAmount, hearts + 1) << "one heart, in memory";
    EXPECT_TRUE(fakes.functions->calls.empty()) << "no server call for the heart";
    EXPECT_EQ(run.RespawnAmount, continues);

    // "Coins" matches no reward. The advert still runs and the type is recorded, but hearts stay
    // as they were and the run stays over.
    ads->ShowRewardedAd("Coins");
    Step(4);
    EXPECT_EQ(profile.heartAmount, hearts + 1);
    EXPECT_EQ(ads->currentRewardType, "Coins");
    EXPECT_EQ(GameManager::Instance()->CurrentState(), GameState::GameOver);

    // The interstitial: no reward, full screen, loaded again; not shown twice per load.
    ASSERT_TRUE(ads->interstitialReady);
    window->SetSystemUiVisibility(0);
    const int shows = adverts->shows();
    ads->ShowInterstitialAd();
    EXPECT_FALSE(ads->interstitialReady);
    ads->ShowInterstitialAd();
    EXPECT_EQ(adverts->shows(), shows + 1);
    Step(4);
    EXPECT_EQ(window->flags(), AdsManager::kFullScreenFlags);
    EXPECT_TRUE(ads->interstitialReady);
    EXPECT_EQ(profile.heartAmount, hearts + 1);
    EXPECT_EQ(run.RespawnAmount, continues);

    // Closed early: no heart.
    adverts->SetNextOutcome(Outcome::Skip);
    ads->ShowRewardedAd("Heart");
    Step(4);
    EXPECT_EQ(profile.heartAmount, hearts + 1);

    // Failed shows ask for no new load; a scene reload asks the kept manager for both.
    adverts->SetNextOutcome(Outcome::FailShow);
    // One failure for each of the two requests below.
    adverts->SetNextOutcome(Outcome::FailShow);
    ads->ShowRewardedAd("Heart");
    ads->ShowInterstitialAd();
    Step(4);
    EXPECT_FALSE(ads->rewardedReady || ads->interstitialReady);
    // Rebuilding the scene keeps the same manager, as the pointer check shows, yet both units get
    // loaded again. Without that reload they would stay unready after the failed shows.
    BuildGame();
    Step(3);
    EXPECT_EQ(AdsManager::Instance(), ads);
    EXPECT_TRUE(ads->rewardedReady && ads->interstitialReady);
    EXPECT_EQ(profile.heartAmount, hearts + 1);
}

// With no advert service, the request ends in the not-ready box and must not leave the continue
// lock behind, or the buttons would stay disabled.
TEST_F(AdvertTest, TheDesktopHasNoAdvertsAndEntersTheMenuWithoutFullScreenFlags) {
    Start(/*phone=*/false);
    GameOver();
    RefHolder& run = *RefHolder::Instance();
    const int continues = run.RespawnAmount;
    UIManager::Instance()->ShowRewardedAd("Respawn");
    Step(4);
    EXPECT_EQ(boxes, std::vector<std::string>{AdsManager::kNotReadyText});
    EXPECT_EQ(run.RespawnAmount, continues);
    EXPECT_FALSE(run.continuePending());
    EXPECT_TRUE(UIManager::Instance()->respawnButton->interactable);
    GameManager::Instance()->SetGameState(GameState::MainMenu);
    EXPECT_EQ(window->flags(), 0);
}

TEST_F(AdvertTest, EveryEntryIntoTheMainMenuRestoresFullScreenOnThePhone) {
    Start(/*phone=*/true);
    GameManager::Instance()->SetGameState(GameState::MainMenu);
    EXPECT_EQ(window->flags(), AdsManager::kFullScreenFlags);
    // Cleared again to show that entering Playing leaves the flags alone and that the second entry
    // into the menu sets them anew.
    window->SetSystemUiVisibility(0);
    GameManager::Instance()->SetGameState(GameState::Playing);
    EXPECT_EQ(window->flags(), 0);
    GameManager::Instance()->SetGameState(GameState::MainMenu);
    EXPECT_EQ(window->flags(), AdsManager::kFullScreenFlags);
}

}  // namespace
}  // namespace game::testing
