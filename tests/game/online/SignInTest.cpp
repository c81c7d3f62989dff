// Registration and sign-out through the online client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIPath.h"
#include "game/profile/PlayerData.h"
#include "game/run/GameManager.h"
#include "game/ui/UIManager.h"
#include "tests/game/online/OnlineFixture.h"

namespace game::testing {
namespace {

using engine::AuthError;
using engine::ServiceError;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class SignInTest : public OnlineTest {};

TEST_F(SignInTest, ARefusedRegistrationNamesItsReason) {
    // The reason sits inside a group, so the message depends on unwrapping it. Three account codes
    // have their own text, and another code falls back to a general text ending in its name. An
    // error without an account code and a failure with no error at all share the unknown-cause
    // text.
    const struct {
        std::optional<ServiceError> error;
        std::string message;
    } cases[] = {
        {ServiceError::Group("x", {ServiceError::Account(AuthError::WeakPassword, "weak")}),
         "สมัครสมาชิกไม่สำเร็จ: รหัสผ่านอ่อนเกินไป (อย่างน้อย 6 ตัวอักษร)"},
        {ServiceError::Group("x", {ServiceError::Account(AuthError::InvalidEmail, "bad")}),
         "สมัครสมาชิกไม่สำเร็จ: อีเมลไม่ถูกต้อง"},
        {ServiceError::Group("x", {ServiceError::Account(AuthError::EmailAlreadyInUse, "used")}),
         "สมัครสมาชิกไม่สำเร็จ: อีเมลนี้ถูกใช้ไปแล้ว"},
        {ServiceError::Group("x", {ServiceError::Account(AuthError::TooManyRequests, "slow down")}),
         std::string("สมัครสมาชิกไม่สำเร็จ: เกิดข้อผิดพลาด: ") + engine::AuthErrorName(AuthError::TooManyRequests)},
        {ServiceError::Group("x", {ServiceError::Other("socket")}), "สมัครสมาชิกไม่สำเร็จ: ไม่ทราบสาเหตุ"},
        {std::nullopt, "สมัครสมาชิกไม่สำเร็จ: ไม่ทราบสาเหตุ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        fakes.accounts->createError = c.error;
        // Set apart from the error so that the last row can fail with no error to read.
        fakes.accounts->createFails = true;
        std::vector<std::string> answers;
        online->Register("new@example.test", "pw", [&](bool ok, const std::string& m) {
            answers.push_back((ok ? "true, " : "false, ") + m);
        });
        // Comparing the whole list proves one answer, given before Register returned; a second
        // callback would add an entry and fail here.
        EXPECT_EQ(answers, std::vector<std::string>{"false, " + c.message});
        EXPECT_FALSE(online->IsLoggedIn());
        // The call list is not cleared between rows, so it must stay empty through all of them.
        EXPECT_TRUE(functions().calls.empty()) << "no profile is asked for";
    }
}

TEST_F(SignInTest, ARegistrationSignsInAndAsksForTheProfileNamedByTheAddress) {
    // The name is the text before the first @, so a@b@c gives a. An address without @ is used
    // whole.
    const struct {
        const char* email;
        const char* name;
    } cases[] = {{"nok.runner@example.test", "nok.runner"}, {"no-at-sign", "no-at-sign"}, {"a@b@c", "a"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        fakes.accounts->createFails = false;
        fakes.accounts->createError.reset();
        // Calls pile up across the rows, so each one is measured from the count it started with.
        const size_t before = functions().calls.size();
        bool askedFirst = false;
        online->Register(c.email, "secret1", [&](bool ok, const std::string& m) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(m, "สมัครสมาชิกสำเร็จ");
            // Read inside the callback to fix the order: had the request gone out afterwards, the
            // size would still equal before and the flag would stay false.
            askedFirst = functions().calls.size() == before + 1;
        });
        EXPECT_TRUE(askedFirst) << "the profile is asked for before the callback";
        ASSERT_EQ(functions().calls.size(), before + 1);
        EXPECT_EQ(functions().calls.back().name, "createPlayerData");
        EXPECT_EQ((*functions().calls.back().payload)["username"], c.name);
        EXPECT_EQ(online->UID(), "uid-new");
        // Signs out so that the next row starts without an account and its uid check cannot pass
        // on this one's.
        online->Logout();
    }
}

TEST_F(SignInTest, SignOutForgetsTheAccountAndTheProfileAndTheButtonReturnsToTheLoginPanel) {
    online->Login("dev@example.test", "right", nullptr);
    ASSERT_TRUE(online->IsLoggedIn());
    // Each field gets a value that differs from its cleared one, so the checks below can't pass on
    // fields that were empty all along.
    profile->username = "Nok";
    profile->coin = 500;
    profile->credit = 7;
    profile->top = {201, 202};
    profile->CharacterAvailable = {"Tovik", "Dovrin"};
    // Leaves the login state first, so that finding Login afterwards shows the button's own
    // effect.
    GameManager::Instance()->SetGameState(GameState::MainMenu);
    UIManager::Instance()->OnLogoutGoogleClicked();
    EXPECT_FALSE(online->IsLoggedIn());
    EXPECT_FALSE(fakes.accounts->current.has_value()) << "the account service is signed out too";
    EXPECT_EQ(profile->username, "");
    EXPECT_EQ(profile->coin, 0);
    EXPECT_EQ(profile->credit, 0);
    EXPECT_TRUE(profile->top.empty());
    EXPECT_TRUE(profile->CharacterAvailable.empty());
    EXPECT_EQ(GameManager::Instance()->CurrentState(), GameState::Login);
    Step(2);
    // Fetched again after the two frames because the scene has been rebuilt, and a pointer taken
    // before the sign-out would belong to the old one.
    UIManager* rebuilt = UIManager::Instance();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(rebuilt->loginPanel->activeSelf()) << "the rebuilt scene shows the login panel";
}

TEST_F(SignInTest, TheRegisterPanelSignsUpWithWhatIsTypedAndShowsARefusal) {
    UIManager& m = *UIManager::Instance();
    m.OpenRegister();
    fakes.accounts->createError = ServiceError::Group("x", {ServiceError::Account(AuthError::WeakPassword, "weak")});
    ASSERT_TRUE(engine::UIPath::Type("Canvas/RegisterPanel/EmailInput", "nok@example.test", nullptr));
    ASSERT_TRUE(engine::UIPath::Type("Canvas/RegisterPanel/PasswordInput", "123", nullptr));
    ASSERT_TRUE(engine::UIPath::Click("Canvas/RegisterPanel/RegisterButton", nullptr));
    EXPECT_TRUE(m.errorMessagePanel->activeSelf());
    // Looks for the reason only, since the box may wrap it in other text.
    EXPECT_NE(m.errorMessageText->text().find("รหัสผ่านอ่อนเกินไป"), std::string::npos);
    // The panel stays open after a refusal and keeps what was typed, which lets the second click
    // below succeed without typing again.
    EXPECT_TRUE(m.registerPanel->activeSelf());

    // The same short password now passes because the fake's settings, not the text typed, decide
    // the outcome.
    fakes.accounts->createError.reset();
    fakes.accounts->createFails = false;
    ASSERT_TRUE(engine::UIPath::Click("Canvas/RegisterPanel/RegisterButton", nullptr));
    EXPECT_FALSE(m.registerPanel->activeSelf());
    EXPECT_EQ(GameManager::Instance()->CurrentState(), GameState::MainMenu);
    EXPECT_EQ((*functions().calls.back().payload)["username"], "nok");
}

}  // namespace
}  // namespace game::testing
