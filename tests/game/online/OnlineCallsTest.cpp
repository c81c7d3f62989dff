// Every server-function call: its function, region and payload; what its
// callback receives for a reply, a refusal, a malformed reply and a failed
// call; and where the error box comes relative to the callback.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/run/PlayerInfo.h"
#include "game/ui/InputDialog.h"
#include "game/ui/UIManager.h"
#include "tests/game/online/OnlineFixture.h"

namespace game::testing {
namespace {

using engine::ServiceError;
using engine::ServiceResult;
using Strings = std::vector<std::string>;

// Each call made once with sample arguments.
struct CallCase {
    // The server function's name as the fake must receive it. It can repeat: upgradeSkill has one
    // row for a skill and one for an amount.
    const char* function;
    const char* payload;  // JSON, or "none"
    // Takes the fixture as an argument, so the table can be built outside a test and used by
    // whichever one runs it.
    std::function<void(OnlineTest&)> make;
};

// The expected payload sits beside the call that must produce it. An argument that is absent is
// still sent, as a null: upgrading "tnt" gives amountChoice null, and choosing "star" gives
// upgradeSkill null. Calls that need no answer here pass a null callback.
std::vector<CallCase> Calls() {
    return {
        {"createPlayerData", R"({"username":"นักวิ่ง"})", [](OnlineTest& t) { t.online->CreatePlayerData("นักวิ่ง", nullptr); }},
        {"play", R"({"lifeInput":4})", [](OnlineTest& t) { t.online->CallPlayFunction(4, t.Record()); }},
        {"getMyRank", "none", [](OnlineTest& t) { t.online->CallGetMyRank(nullptr); }},
        {"verifyRun_test", R"({"heartStart":3,"mapRank":null})",
         [](OnlineTest& t) { t.online->SubmitRunData(Json::parse(R"({"heartStart":3,"mapRank":null})"), t.Record()); }},
        {"creditHandle", R"({"credit":-2})", [](OnlineTest& t) { t.online->SubmitCreditChange(-2, t.RecordNumber()); }},
        {"upgradeSkill", R"({"upgradeSkill":"tnt","amountChoice":null})",
         [](OnlineTest& t) { t.online->SendUpgradeRequest("tnt", std::nullopt, {}, t.Record()); }},
        {"upgradeSkill", R"({"upgradeSkill":null,"amountChoice":"star"})",
         [](OnlineTest& t) { t.online->SendUpgradeRequest(std::nullopt, "star", {}, t.Record()); }},
        {"buyCharacter", R"({"characterName":"Feblo"})",
         [](OnlineTest& t) { t.online->BuyCharacterOnServer("Feblo", t.RecordNumber()); }},
        {"sellItem", R"({"itemId":505})", [](OnlineTest& t) { t.online->SellItemOnServer(505, t.RecordNumber()); }},
        {"buyItem", R"({"itemId":101})", [](OnlineTest& t) { t.online->BuyItemOnServer(101, t.RecordNumber()); }},
        {"sendItem", R"({"itemId":201,"amount":2,"recipientName":"เพื่อน"})",
         [](OnlineTest& t) { t.online->SendItemOnServer(201, 2, "เพื่อน", t.Record()); }},
    };
}

TEST_F(OnlineTest, EachCallNamesItsFunctionInTheRegionWithItsPayload) {
    for (const CallCase& c : Calls()) {
        SCOPED_TRACE(c.payload);
        // The calls are not answered in this test and pile up in the fake, so the count before
        // tells whether this row added exactly one.
        const size_t before = functions().calls.size();
        c.make(*this);
        ASSERT_EQ(functions().calls.size(), before + 1);
        const auto& call = functions().calls.back();
        EXPECT_EQ(call.name, c.function);
        EXPECT_EQ(call.region, "asia-southeast1");
        // The word "none" marks a call without a payload, which differs from a payload holding
        // JSON null; getMyRank is that case.
        if (std::string(c.payload) == "none") {
            EXPECT_FALSE(call.payload.has_value());
        } else {
            ASSERT_TRUE(call.payload.has_value());
            // The texts are compared, not the values: 4 and 4.0 are equal as JSON values but print
            // differently, and a changed key order shows up as well.
            EXPECT_EQ(call.payload->dump(), Json::parse(c.payload).dump()) << "keys in order, ints as ints";
        }
        EXPECT_TRUE(events.empty()) << "nothing is answered inside the call";
    }
}

// A call, the reply it gets, and what the callback and error box show, in order.
struct ReplyCase {
    const char* name;
    std::function<void(OnlineTest&)> make;
    // Plays the server after the call was made, by replying to it or failing it in the fake.
    std::function<void(FakeFunctions&)> answer;
    // The exact list in order, with callback lines and "box: " lines mixed, so it also fixes which
    // of the two comes first.
    Strings events;
};

// Runs each row as call, answer, compare. The answer is handled before it returns, so no frame
// step is needed, and comparing the whole list also catches a second callback or an unexpected
// box.
void RunCases(OnlineTest& t, const std::vector<ReplyCase>& cases) {
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by the rows, so events of the row before must go first.
        t.events.clear();
        c.make(t);
        c.answer(*t.fakes.functions);
        EXPECT_EQ(t.events, c.events);
    }
}

// The server's refusal as the client receives it: a group with its own text around a function
// error. The rows expect the inner message, such as "no lives", and not "INTERNAL".
ServiceError FunctionRefusal(const char* message) {
    return ServiceError::Group("INTERNAL", {ServiceError::Function(engine::FunctionErrorCode::FailedPrecondition, message)});
}
// A failure without any function error inside. Outer and inner text differ, so a row shows which
// one a call reports: the credit call gives "network down", while play gives its own general text.
ServiceError TransportFailure() {
    return ServiceError::Group("network down", {ServiceError::Other("socket closed")});
}

TEST_F(OnlineTest, RepliesReachTheCallbackByTheReadingRules) {
    // Matches the game_version in the rank replies that carry one.
    engine::Application::SetVersion("1.0.0");
    // Keeps only the pointer to the text, so it must be given string literals, which live as long
    // as the program.
    auto reply = [](const char* json) { return [json](FakeFunctions& f) { f.Reply(Json::parse(json)); }; };
    // The rank callback takes a flag and a number without a message, so it writes its own event
    // line, such as "true, 12".
    auto rank = [](OnlineTest& t) {
        t.online->CallGetMyRank([&t](bool ok, int r) { t.events.push_back((ok ? "true, " : "false, ") + std::to_string(r)); });
    };
    // A missing key and an unreadable one differ. Play without a map still succeeds with a default
    // text, but a null message makes the reply malformed. A missing rank or remainingCoin gives -1
    // and a missing changed gives 0, all with true. Numbers outside 32 bits, such as 3000000000
    // lives, turn the answer into a failure, and rank 2.5 rounds to 2. The success flag is strict,
    // so the text "true" is refused, and a sale needs its message.
    const std::vector<ReplyCase> cases = {
        {"play with both keys", [](OnlineTest& t) { t.online->CallPlayFunction(4, t.Record()); },
         reply(R"({"message":"ok","currentLife":3})"), {"true, ok"}},
        {"play, no map", [](OnlineTest& t) { t.online->CallPlayFunction(4, t.Record()); }, reply("[1]"),
         {"true, ไม่มีข้อความตอบกลับ"}},
        {"play, message null", [](OnlineTest& t) { t.online->CallPlayFunction(4, t.Record()); },
         reply(R"({"message":null})"), {"false, ข้อมูลผิดพลาดจาก server"}},
        {"play, life out of range", [](OnlineTest& t) { t.online->CallPlayFunction(4, t.Record()); },
         reply(R"({"currentLife":3000000000})"), {"false, ข้อมูลผิดพลาดจาก server"}},
        {"rank", rank, reply(R"({"rank":12,"game_version":"1.0.0"})"), {"true, 12"}},
        {"rank 2.5", rank, reply(R"({"rank":2.5,"game_version":"1.0.0"})"), {"true, 2"}},
        {"rank without rank", rank, reply(R"({"game_version":"1.0.0"})"), {"true, -1"}},
        {"rank, no map", rank, reply("7"), {"true, -1"}},
        {"rank too big", rank, reply(R"({"rank":2147483648})"), {"false, -1"}},
        {"run record", [](OnlineTest& t) { t.online->SubmitRunData(Json::object(), t.Record()); }, reply("null"),
         {"true, ✅ ส่งข้อมูลวิ่งสำเร็จ"}},
        {"credit", [](OnlineTest& t) { t.online->SubmitCreditChange(-1, t.RecordNumber()); },
         reply(R"({"message":"paid","changed":-1})"), {"true, paid, -1"}},
        {"credit without changed", [](OnlineTest& t) { t.online->SubmitCreditChange(-1, t.RecordNumber()); },
         reply(R"({"message":"paid"})"), {"true, paid, 0"}},
        {"character", [](OnlineTest& t) { t.online->BuyCharacterOnServer("Feblo", t.RecordNumber()); },
         reply(R"({"success":true,"message":"bought","remainingCoin":500})"), {"true, bought, 500"}},
        {"character without coins", [](OnlineTest& t) { t.online->BuyCharacterOnServer("Feblo", t.RecordNumber()); },
         reply(R"({"success":true,"message":"bought"})"), {"true, bought, -1"}},
        {"character, flag as text", [](OnlineTest& t) { t.online->BuyCharacterOnServer("Feblo", t.RecordNumber()); },
         reply(R"({"success":"true","message":"bought"})"), {"false, ข้อมูลผิดพลาดจาก server, -1"}},
        {"sale refused", [](OnlineTest& t) { t.online->SellItemOnServer(505, t.RecordNumber()); },
         reply(R"({"success":false,"message":"not owned"})"), {"false, not owned, 0"}},
        {"sale refused with price", [](OnlineTest& t) { t.online->SellItemOnServer(505, t.RecordNumber()); },
         reply(R"({"success":false,"message":"not owned","sellPrice":7})"), {"false, not owned, 7"}},
        {"sale without message", [](OnlineTest& t) { t.online->SellItemOnServer(505, t.RecordNumber()); },
         reply(R"({"success":true})"), {"false, ข้อมูลผิดพลาดจาก server, -1"}},
        {"purchase", [](OnlineTest& t) { t.online->BuyItemOnServer(101, t.RecordNumber()); },
         reply(R"({"success":true,"message":"ok","buyPrice":4})"), {"true, ok, 4"}},
        {"transfer", [](OnlineTest& t) { t.online->SendItemOnServer(201, 1, "a", t.Record()); },
         reply(R"({"success":true,"message":"sent"})"), {"true, sent"}},
    };
    RunCases(*this, cases);
}

TEST_F(OnlineTest, FailedCallsGiveTheirTextsAndTheErrorBoxInItsPlace) {
    // Takes an optional error, because a call can also fail without one. The error is copied into
    // the returned function, which outlives this call.
    auto fail = [](std::optional<ServiceError> e) { return [e](FakeFunctions& f) { f.Fail(e); }; };
    auto rank = [](OnlineTest& t) {
        t.online->CallGetMyRank([&t](bool ok, int r) { t.events.push_back((ok ? "true, " : "false, ") + std::to_string(r)); });
    };
    // Writes the flag alone, which is enough to show that the callback comes before the error box.
    auto create = [](OnlineTest& t) {
        t.online->CreatePlayerData("x", [&t](bool ok) { t.events.push_back(ok ? "true" : "false"); });
    };
    // The place of the box depends on the call. Play and rank show it before the callback; profile
    // creation, sale, purchase and transfer show it after. The run record, credit, upgrade and
    // character calls show none. The purchase goes down nested groups to the first leaf, from
    // "outer" through "inner" to "first leaf", and says "Unknown error" when there is no error. A
    // transfer with an empty group falls back to its own sentence.
    const std::vector<ReplyCase> cases = {
        {"profile refused", create, fail(FunctionRefusal("name taken")), {"false", "box: Profile creation failed: name taken"}},
        {"profile, no error", create, fail(std::nullopt), {"false", "box: Profile creation failed: "}},
        {"play refused", [](OnlineTest& t) { t.online->CallPlayFunction(4, t.Record()); },
         fail(FunctionRefusal("no lives")), {"box: no lives", "false, no lives"}},
        {"play offline", [](OnlineTest& t) { t.online->CallPlayFunction(4, t.Record()); }, fail(TransportFailure()),
         {"box: เกิดข้อผิดพลาด กรุณาลองใหม่", "false, เกิดข้อผิดพลาด กรุณาลองใหม่"}},
        {"rank refused", rank, fail(FunctionRefusal("no rank")), {"box: no rank", "false, -1"}},
        {"rank offline", rank, fail(TransportFailure()), {"box: Failed to fetch leaderboard.", "false, -1"}},
        {"run record", [](OnlineTest& t) { t.online->SubmitRunData(Json::object(), t.Record()); },
         fail(TransportFailure()), {"false, ส่งข้อมูลล้มเหลว"}},
        {"credit", [](OnlineTest& t) { t.online->SubmitCreditChange(-1, t.RecordNumber()); }, fail(TransportFailure()),
         {"false, network down, 0"}},
        {"upgrade", [](OnlineTest& t) { t.online->SendUpgradeRequest("tnt", std::nullopt, {}, t.Record()); },
         fail(TransportFailure()), {"false, ❌ อัปเกรดล้มเหลว"}},
        {"character", [](OnlineTest& t) { t.online->BuyCharacterOnServer("Feblo", t.RecordNumber()); },
         fail(FunctionRefusal("poor")), {"false, เกิดข้อผิดพลาดขณะซื้อ, -1"}},
        {"sale", [](OnlineTest& t) { t.online->SellItemOnServer(505, t.RecordNumber()); }, fail(FunctionRefusal("x")),
         {"false, เกิดข้อผิดพลาดขณะขาย, -1", "box: An error occurred while selling."}},
        {"purchase", [](OnlineTest& t) { t.online->BuyItemOnServer(101, t.RecordNumber()); },
         fail(ServiceError::Group("outer", {ServiceError::Group("inner", {ServiceError::Other("first leaf")})})),
         {"false, first leaf, -1", "box: first leaf"}},
        {"purchase, no group", [](OnlineTest& t) { t.online->BuyItemOnServer(101, t.RecordNumber()); },
         fail(std::nullopt), {"false, Unknown error, -1", "box: Unknown error"}},
        {"transfer", [](OnlineTest& t) { t.online->SendItemOnServer(201, 1, "a", t.Record()); },
         fail(FunctionRefusal("no such player")), {"false, no such player", "box: no such player"}},
        {"transfer, empty group", [](OnlineTest& t) { t.online->SendItemOnServer(201, 1, "a", t.Record()); },
         fail(ServiceError::Group("x", {})),
         {"false, Unable to send the item. Please try again.", "box: Unable to send the item. Please try again."}},
    };
    RunCases(*this, cases);
    // The events hold what was recorded for the box; this part looks at the shell's own label and
    // panel.
    UIManager* shell = UIManager::Instance();
    // Stops the test before a null pointer is used below.
    ASSERT_TRUE(shell && shell->errorMessageText && shell->errorMessagePanel);
    // The text is that of the last row, the transfer with an empty group, so new rows at the end
    // of the table change what is expected here.
    EXPECT_EQ(shell->errorMessageText->text(), "Unable to send the item. Please try again.");
    EXPECT_TRUE(shell->errorMessagePanel->activeSelf()) << "the box is the shell's";
}

TEST_F(OnlineTest, PlayStoresTheSentLivesAndRankTestsTheVersion) {
    PlayerInfo* info = PlayerInfo::Instance();
    ASSERT_NE(info, nullptr);
    // Any value other than the 4 sent below would do; it makes the overwriting visible.
    info->maxLife = 9;
    online->CallPlayFunction(4, Record());
    // The reply is an empty map, so the 4 can come only from the number that was sent.
    functions().Reply(Json::object());
    EXPECT_EQ(info->maxLife, 4) << "even without currentLife";

    struct Case {
        const char* app;
        const char* reply;
        bool prompt;
    };
    // Equal versions give no prompt and different ones do. A reply without a version behaves like
    // version "0": it prompts for the app at 1.0.0 but not for the app at 0.
    const Case cases[] = {{"1.0.0", R"({"game_version":"1.0.0"})", false},
                          {"1.0.0", R"({"game_version":"1.0.1"})", true},
                          {"1.0.0", "[]", true},
                          {"0", "[]", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        engine::Application::SetVersion(c.app);
        UIManager* shell = UIManager::Instance();
        ASSERT_TRUE(shell && shell->mainMenu);
        // A prompt in the row before has hidden the menu, so it is shown again to make this row's
        // result its own.
        shell->mainMenu->SetActive(true);
        bool answered = false;
        // Starts as false and takes the callback's flag. The rank call succeeds in all four rows,
        // so an update prompt does not turn it into a failure.
        online->CallGetMyRank([&](bool ok, int) { answered = ok; });
        functions().Reply(Json::parse(c.reply));
        EXPECT_TRUE(answered);
        EXPECT_EQ(shell->mainMenu->activeSelf(), !c.prompt) << "the update prompt hides the menu";
    }
    // The version belongs to the whole program and not to the fixture, so the last row's "0" must
    // not stay behind for later tests.
    engine::Application::SetVersion("1.0.0");
}

// The upgrade reply applied to the profile.
TEST_F(OnlineTest, UpgradeReplyAppliesItsStepsToTheProfile) {
    struct Case {
        const char* name;
        // What is sent: each row sets one of the two and leaves the other empty.
        std::optional<std::string> skill, amount;
        const char* reply;
        bool calledBack;  // and the confirm button usable again
        // The profile values expected afterwards. Each row starts from 1000 coins, level 5, both
        // skills at 1 and a star amount of 2.
        int coin, level, tnt, star, starAmount;
        bool plus;
    };
    // A reply with amountIncreased false sets coins, level and the requested skill: the first row
    // takes tnt from 1 to 4. With true, the stock row only raises the star amount from 2 to 3.
    // When a level reply answers a stock request, coins and level change, no skill does, and the
    // star amount still grows to 3. A null message does no harm. Without playerLevel nothing is
    // applied, while a missing canPlusAmount leaves the earlier changes in place but ends the
    // answer before the callback.
    const Case cases[] = {
        {"level", "tnt", std::nullopt,
         R"({"message":"up","amountIncreased":false,"newSkillLevel":4,"newCoin":700,"playerLevel":9,"canPlusAmount":true})",
         true, 700, 9, 4, 1, 2, true},
        {"stock", std::nullopt, "star", R"({"message":"plus","amountIncreased":true,"canPlusAmount":false})", true,
         1000, 5, 1, 1, 3, false},
        {"level reply after a stock request", std::nullopt, "star",
         R"({"message":"m","amountIncreased":false,"newSkillLevel":8,"newCoin":5,"playerLevel":6,"canPlusAmount":"True"})",
         true, 5, 6, 1, 1, 3, true},
        {"null message", "star", std::nullopt,
         R"({"message":null,"amountIncreased":false,"newSkillLevel":2,"newCoin":1,"playerLevel":1,"canPlusAmount":0})",
         true, 1, 1, 1, 2, 2, false},
        {"no canPlusAmount: steps 1 and 2 stay", "tnt", std::nullopt,
         R"({"message":"m","amountIncreased":false,"newSkillLevel":3,"newCoin":40,"playerLevel":2})", false, 40, 2, 3,
         1, 2, true},
        {"no playerLevel: nothing applied", "tnt", std::nullopt,
         R"({"message":"m","amountIncreased":false,"newSkillLevel":3,"newCoin":40})", false, 1000, 5, 1, 1, 2, true},
        {"no amountIncreased", "tnt", std::nullopt, R"({"message":"m"})", false, 1000, 5, 1, 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each row, because the rows share one profile and some of them must
        // leave it unchanged.
        profile->coin = 1000;
        profile->level = 5;
        profile->skill_tnt = 1;
        profile->skill_star = 1;
        profile->starAmount = 2;
        // Starts as true, so a row that expects false proves the reply's value was stored, and one
        // whose reply lacks the key must keep true.
        profile->canPlusAmount = true;
        engine::GameObject* holder = world.CreateGameObject("Confirm");
        auto* confirm = holder->AddComponent<engine::Button>();
        // Starts unusable, so if it is usable afterwards, handling the reply has done it.
        confirm->interactable = false;
        events.clear();
        online->SendUpgradeRequest(c.skill, c.amount, confirm, Record());
        functions().Reply(Json::parse(c.reply));
        // A reply that breaks off gives no callback at all, not one with false, and the button
        // then stays unusable too.
        EXPECT_EQ(events.size(), c.calledBack ? 1u : 0u);
        EXPECT_EQ(confirm->interactable, c.calledBack);
        EXPECT_EQ(profile->coin, c.coin);
        EXPECT_EQ(profile->level, c.level);
        EXPECT_EQ(profile->skill_tnt, c.tnt);
        EXPECT_EQ(profile->skill_star, c.star);
        EXPECT_EQ(profile->starAmount, c.starAmount);
        EXPECT_EQ(profile->canPlusAmount, c.plus);
    }
}

TEST_F(OnlineTest, EmailSignInSetsTheUser) {
    // The refused attempt comes first, so the later success also shows that a failed sign-in does
    // not block the next one.
    online->Login("dev@example.test", "wrong", Record());
    EXPECT_FALSE(online->IsLoggedIn());
    online->Login("dev@example.test", "right", Record());
    EXPECT_TRUE(online->IsLoggedIn());
    // The user id is the last part of the profile's document path, players/uid-1, in the tests
    // that follow.
    EXPECT_EQ(online->UID(), "uid-1");
    EXPECT_EQ(events, (Strings{"false, เข้าสู่ระบบไม่สำเร็จ", "true, เข้าสู่ระบบสำเร็จ"}));
}

TEST_F(OnlineTest, DocumentReadFillsTheProfileOrLeavesIt) {
    // Created before the first read, because the checks below look for log lines written during
    // this test.
    engine::LogCapture log;
    online->LoadPlayerDataFromStore();
    EXPECT_TRUE(fakes.documents->reads.empty()) << "nobody signed in: no read without a user id";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "nobody is signed in"));

    online->Login("dev@example.test", "right", nullptr);
    fakes.documents->docs["players/uid-1"] = Json::parse(
        R"({"username":"ต้น","coin":10,"life":3,"rank":"C","highestDistance":2.5,"maxLife":5,"level":2})");
    online->LoadPlayerDataFromStore();
    // Guards the subtraction below: the size is unsigned, so with fewer than two reads the index
    // would wrap to a huge number.
    ASSERT_GE(fakes.documents->reads.size(), 2u);
    // Counted from the end, since the leaderboard read comes last and the profile read just before
    // it.
    EXPECT_EQ(fakes.documents->reads[fakes.documents->reads.size() - 2], "players/uid-1");
    EXPECT_EQ(fakes.documents->reads.back(), "New_Leaderboard/LeaderboardList") << "the leaderboard read follows";
    EXPECT_EQ(profile->username, "ต้น");
    EXPECT_EQ(profile->coin, 10);

    fakes.documents->failReads = true;
    // Differs from the 10 in the stored document, so a profile filled by mistake would show.
    profile->coin = 77;
    online->LoadPlayerDataFromStore();
    EXPECT_EQ(profile->coin, 77) << "a failed read keeps the profile";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Fetching the player data failed"));

    fakes.documents->failReads = false;
    // Now the read succeeds but finds no document. That is the case of a new player and not an
    // error: the profile stays as it is and the name dialog opens.
    fakes.documents->docs.clear();
    online->LoadPlayerDataFromStore();
    EXPECT_EQ(profile->coin, 77);
    auto* dialog = engine::FindObjectOfType<InputDialog>(true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->inputPanel->activeSelf()) << "a new player is asked for a name";
}

TEST_F(OnlineTest, ProfileCreationPlaysTheMagnetAndReadsTheDocumentAgain) {
    online->Login("dev@example.test", "right", nullptr);
    // Stored before the reply, because a successful creation reads this document at once.
    fakes.documents->docs["players/uid-1"] = Json::parse(
        R"({"username":"ใหม่","coin":100000,"life":3,"rank":"E","highestDistance":0,"maxLife":5,"level":1})");
    bool done = false;
    online->CreatePlayerData("ใหม่", [&](bool ok) {
        done = ok;
        // Checked inside the callback on purpose: afterwards the coins would be there whichever of
        // the two came first.
        EXPECT_EQ(profile->coin, 100000) << "the document is read before the completion";
    });
    // The callback runs within this line; an empty map is enough for success, as the coins come
    // from the document.
    functions().Reply(Json::object());
    // Also proves that the callback ran, without which the check inside it would have been skipped
    // silently.
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace game::testing
