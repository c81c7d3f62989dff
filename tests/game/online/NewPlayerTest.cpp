// The new player's loop: a signed-in account without a document is asked for
// a name until the server makes a profile; then the welcome coins show. And
// the global best distance taken at Play from the rows in memory.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "game/profile/PlayerData.h"
#include "game/ui/InputDialog.h"
#include "game/ui/UIManager.h"
#include "tests/game/online/OnlineFixture.h"

namespace game::testing {
namespace {

using engine::ServiceError;

class NewPlayerTest : public OnlineTest {
protected:
    InputDialog& Dialog() {
        auto* dialog = engine::FindObjectOfType<InputDialog>(true);
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    void TypeAndConfirm(const std::string& name) {
        Dialog().inputField->SetText(name);
        ASSERT_TRUE(Dialog().confirmButton->Press()) << "confirm must be usable for '" << name << "'";
    }
};

TEST_F(NewPlayerTest, AMissingDocumentAsksForANameUntilTheServerMakesTheProfile) {
    UIManager& m = *UIManager::Instance();
    online->Login("dev@example.test", "right", nullptr);
    m.mainMenu->SetActive(true);
    online->LoadPlayerDataFromStore();
    EXPECT_FALSE(m.mainMenu->activeSelf()) << "the menu waits behind the name dialog";
    ASSERT_TRUE(Dialog().inputPanel->activeSelf());

    // Blank names cannot be sent.
    Dialog().inputField->SetText("   ");
    EXPECT_FALSE(Dialog().confirmButton->Press());
    EXPECT_TRUE(functions().calls.empty());

    // A name the server refuses: the error box ends with the server's text, the dialog is back, emptied.
    TypeAndConfirm("Taken");
    ASSERT_EQ(functions().calls.size(), 1u);
    EXPECT_EQ(functions().calls[0].name, "createPlayerData");
    EXPECT_EQ((*functions().calls[0].payload)["username"], "Taken");
    functions().Fail(ServiceError::Group(
        "INTERNAL", {ServiceError::Function(engine::FunctionErrorCode::AlreadyExists, "Name already exists")}));
    EXPECT_EQ(m.errorMessageText->text(), "Profile creation failed: Name already exists");
    EXPECT_TRUE(Dialog().inputPanel->activeSelf());
    EXPECT_EQ(Dialog().inputField->text(), "");
    EXPECT_FALSE(m.mainMenu->activeSelf());

    // Accepted: the menu returns, the document is read again, the welcome coins show.
    fakes.documents->docs["players/uid-1"] = Json::parse(
        R"({"username":"Nok","coin":100000,"life":3,"rank":"E","highestDistance":0,"maxLife":5,"level":1})");
    TypeAndConfirm(" Nok ");
    ASSERT_EQ(functions().calls.size(), 2u);
    EXPECT_EQ((*functions().calls[1].payload)["username"], " Nok ") << "the name goes as typed";
    functions().Reply(Json::object());
    EXPECT_TRUE(m.mainMenu->activeSelf());
    EXPECT_FALSE(Dialog().inputPanel->activeSelf());
    EXPECT_EQ(profile->coin, 100000);
    EXPECT_TRUE(m.rewardPanel->activeSelf());
    EXPECT_EQ(m.coinText->text(), "+100000 Coins");
    EXPECT_TRUE(m.UIGold->activeSelf());
}

TEST_F(NewPlayerTest, TheGlobalBestComesFromTheFirstRowInMemoryOrStays) {
    profile->highestScoreGlobal = 123.f;
    profile->leaderboardEntries.reset();
    online->LoadHighestScore();
    EXPECT_FLOAT_EQ(profile->highestScoreGlobal, 123.f) << "no list loaded";
    profile->leaderboardEntries = std::vector<LeaderboardEntry>{};
    online->LoadHighestScore();
    EXPECT_FLOAT_EQ(profile->highestScoreGlobal, 123.f) << "an empty list";
    LeaderboardEntry best, second;
    best.HighestDistance = 48000;
    second.HighestDistance = 52000;
    profile->leaderboardEntries = std::vector<LeaderboardEntry>{best, second};
    online->LoadHighestScore();
    EXPECT_FLOAT_EQ(profile->highestScoreGlobal, 48000.f) << "the first row, as stored";
}

}  // namespace
}  // namespace game::testing
