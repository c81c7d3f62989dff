// The game-over credit continue against the server: its price, the answer
// applied, a refusal shown, and one continue at a time.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/profile/PlayerData.h"
#include "game/run/GameManager.h"
#include "game/run/RefHolder.h"
#include "game/ui/UIManager.h"
#include "tests/game/online/OnlineFixture.h"

namespace game::testing {
namespace {

using engine::ServiceError;

// Drives the credit continue from the button handler to the server's reply. The call stays open
// until the test answers it, so the waiting state can be checked in between.
class CreditContinueTest : public OnlineTest {
protected:
    // Passes through Playing first, so that GameOver is entered as the end of a run, and returns
    // the UI that the tests press.
    UIManager& GameOver() {
        GameManager* manager = GameManager::Instance();
        manager->SetGameState(GameState::Playing);
        manager->SetGameState(GameState::GameOver);
        return *UIManager::Instance();
    }
};

TEST_F(CreditContinueTest, ThePriceIsOneCreditPerWholeHundredThousandPlusOne) {
    // The price is the whole part of total / 100000, plus 1. For 250000 that is 2 + 1 = 3, and for
    // 1999999 it is 19 + 1 = 20. The pair 99999.9 and 100000 pins the exact step from 1 to 2.
    const struct {
        float total;
        int price;
    } cases[] = {{0.f, 1}, {99999.9f, 1}, {100000.f, 2}, {250000.f, 3}, {1999999.f, 20}};
    for (const auto& c : cases) EXPECT_EQ(UIManager::CreditContinuePrice(c.total), c.price) << c.total;
}

TEST_F(CreditContinueTest, AnAcceptedPaymentUsesOneContinueAndAppliesTheServersChange) {
    UIManager& m = GameOver();
    RefHolder* run = RefHolder::Instance();
    const int continues = run->RespawnAmount;
    profile->credit = 10;
    m.onUseCreditClick();
    ASSERT_EQ(functions().calls.size(), 1u);
    EXPECT_EQ(functions().calls[0].name, "creditHandle");
    // The price travels as a negative change of the balance, here for a run still in the lowest
    // price band.
    EXPECT_EQ((*functions().calls[0].payload)["credit"], -1);
    EXPECT_FALSE(m.creditButton->interactable);
    EXPECT_FALSE(m.respawnButton->interactable) << "the advert continue waits too";
    m.onUseCreditClick();
    EXPECT_EQ(functions().calls.size(), 1u) << "a second press while waiting sends nothing";

    // The balance moves by the reply's "changed" value: 10 - 1 = 9. Until this reply nothing has
    // been deducted.
    functions().Reply(Json{{"success", true}, {"message", "ok"}, {"changed", -1}});
    EXPECT_EQ(profile->credit, 9);
    EXPECT_EQ(run->RespawnAmount, continues - 1);
    EXPECT_EQ(GameManager::Instance()->CurrentState(), GameState::Playing);
    EXPECT_TRUE(m.creditButton->interactable);
    EXPECT_TRUE(m.respawnButton->interactable);
}

TEST_F(CreditContinueTest, ARefusalIsShownAndLeavesTheRunOverWithItsContinues) {
    UIManager& m = GameOver();
    RefHolder* run = RefHolder::Instance();
    const int continues = run->RespawnAmount;
    profile->credit = 0;
    // The request is sent even with a balance of 0, so the refusal comes from the server and not
    // from a check in the UI.
    m.onUseCreditClick();
    // The reply's message is the error's own overall text.
    functions().Fail(ServiceError::Group(
        "Not enough credit", {ServiceError::Function(engine::FunctionErrorCode::FailedPrecondition, "credit 0")}));
    EXPECT_EQ(profile->credit, 0);
    EXPECT_EQ(run->RespawnAmount, continues);
    EXPECT_EQ(GameManager::Instance()->CurrentState(), GameState::GameOver);
    EXPECT_TRUE(m.errorMessagePanel->activeSelf());
    // The group's own message is shown, not the inner error's "credit 0".
    EXPECT_EQ(m.errorMessageText->text(), "Not enough credit");
    EXPECT_TRUE(m.creditButton->interactable) << "free to try again";
    EXPECT_FALSE(run->continuePending());

    // Outside GameOver no payment is asked for.
    GameManager::Instance()->SetGameState(GameState::Playing);
    m.onUseCreditClick();
    // Still the one call from the refused attempt above.
    EXPECT_EQ(functions().calls.size(), 1u);
}

}  // namespace
}  // namespace game::testing
