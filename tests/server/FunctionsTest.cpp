/*
 * Calls the server functions as the game client would and checks the replies together with what
 * ends up in the store. NewPlayer makes an account with a profile and leaves it signed in, so the
 * player made last is the caller of what follows. Edit then writes the balances or levels a case
 * needs straight into the player document. Snapshot, taken before and after a call, shows that a
 * refused or failed one left nothing behind. Settings and function options are read when the
 * services open, so tests that change them call Open() again.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "ServerFixture.h"
#include "engine/services/ServiceSettings.h"

namespace server::testing {
namespace {

using engine::FunctionErrorCode;
using engine::Json;

// Adds two helpers to the server fixture: one prepares a player's stored state, the other reduces
// a failed call to its code.
struct FunctionsTest : ServerFixture {
    // Reads the whole document, lets the callback change it in place and writes it back, passing
    // by the rules of the functions. The leaderboard row is not part of this document, so a
    // changed distance reaches the board only through a later function call or a direct update of
    // the row.
    void Edit(const std::string& uid, const std::function<void(Json&)>& change) {
        Json doc = Player(uid);
        change(doc);
        services->store().PutDocument("players", uid, doc);
    }
    // A result without an error records a test failure and gives Unknown, so a call that succeeds
    // unexpectedly is reported and does not dereference null.
    static FunctionErrorCode CodeOf(const engine::ServiceResult<Json>& r) {
        auto* e = r.error ? r.error->FirstUnderlying() : nullptr;
        EXPECT_TRUE(e && e->kind == engine::ServiceErrorKind::Function);
        return e ? e->functionCode : FunctionErrorCode::Unknown;
    }
};

TEST_F(FunctionsTest, ANewProfileHoldsEveryDocumentKeyAndTheWelcomeCoins) {
    const std::string uid = NewPlayer("  Alice  ", "alice@example.org");
    Json doc = Player(uid);
    EXPECT_EQ(doc["username"], "Alice");
    EXPECT_EQ(doc["coin"], 100000);
    // Counters have to be whole numbers in the JSON, while the best distance further down may be
    // any number.
    for (const char* k : {"coin", "life", "maxLife", "level", "credit"}) EXPECT_TRUE(doc[k].is_number_integer()) << k;
    EXPECT_TRUE(doc["highestDistance"].is_number());
    EXPECT_EQ(doc["rank"], "E");
    for (const char* k : {"wings", "star", "tnt", "heart", "wingsAmount", "starAmount", "tntAmount", "heartAmount"})
        EXPECT_TRUE(doc["skills"][k].is_number_integer()) << k;
    EXPECT_EQ(doc["skills"]["canPlusAmount"], false);
    for (const char* k : {"hat", "top", "bottom", "shoes", "wing", "gun"}) EXPECT_TRUE(doc["bag"][k].is_array()) << k;
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(doc["characters"], (Json{{"Tovik", true}}));

    // Creating the profile also writes the player's leaderboard row, so the board exists after the
    // first player.
    auto board = services->store().GetDocument("New_Leaderboard", "LeaderboardList");
    ASSERT_TRUE(board);
    ASSERT_EQ((*board)["players"].size(), 1u);
    EXPECT_EQ((*board)["players"][0],
              (Json{{"username", "Alice"}, {"level", 1}, {"highestDistance", 0}, {"character", "Tovik"},
                    {"clothItemIds", Json::array()}}));
}

// The board is rebuilt from the stored rows; a damaged row is left out, the
// others keep their order and the document stays readable.
TEST_F(FunctionsTest, TheLeaderboardLeavesOutADamagedRow) {
    // The identifier is kept because the row is damaged by uid.
    const std::string alice = NewPlayer("Alice");
    NewPlayer("Bob");
    // Cuts the stored JSON off in the middle of a string, so that this row cannot be parsed.
    services->store().db().Exec("UPDATE leaderboard_rows SET row = '{\"username\": \"Al' WHERE uid = '" + alice + "'");
    // A third profile makes the board be built again after the damage. Bob and Cleo both have
    // distance 0 and stay in the order in which they appeared.
    NewPlayer("Cleo");
    auto board = services->store().GetDocument("New_Leaderboard", "LeaderboardList");
    ASSERT_TRUE(board);
    ASSERT_EQ((*board)["players"].size(), 2u) << board->dump();
    EXPECT_EQ((*board)["players"][0]["username"], "Bob");
    EXPECT_EQ((*board)["players"][1]["username"], "Cleo");
}

TEST_F(FunctionsTest, RefusedCallsChangeNothingAndComeBackInTheShapesTheClientReads) {
    const std::string alice = NewPlayer("Alice");
    const std::string bob = NewPlayer("Bob");
    // Ten credits and two copies of one hat put the cases right at the limits: a cost of 11 is one
    // too many, and so is sending three hats.
    Edit(bob, [](Json& d) {
        d["credit"] = 10;
        d["bag"]["hat"] = Json::array({101, 101});
    });
    // Bob is the caller below.
    struct Case {
        const char* name;
        Json payload;
        std::optional<FunctionErrorCode> error;  // else a "success": false reply
        const char* message;
    };
    // Range checks come before balance checks: a cost of 100000 is refused as too large and not
    // for lack of credit, and sending 100000 items is an invalid amount and not "that many". Types
    // are strict, so the texts "-1" and "101" are not taken as numbers. The recipient " bob " is
    // trimmed and matched without letter case, and so counts as the caller.
    const Case cases[] = {
        {"createPlayerData", Json{{"username", "Carol"}}, FunctionErrorCode::AlreadyExists, "already has a profile"},
        {"creditHandle", Json{{"credit", 5}}, FunctionErrorCode::InvalidArgument, "only cost"},
        {"creditHandle", Json{{"credit", 0}}, FunctionErrorCode::InvalidArgument, "only cost"},
        {"creditHandle", Json{{"credit", -11}}, FunctionErrorCode::FailedPrecondition, "Not enough credit"},
        {"creditHandle", Json{{"credit", -100000}}, FunctionErrorCode::InvalidArgument, "too large"},
        {"creditHandle", Json{{"credit", "-1"}}, FunctionErrorCode::InvalidArgument, "whole number"},
        {"creditHandle", Json{{"credit", -1.5}}, FunctionErrorCode::InvalidArgument, "whole number"},
        {"upgradeSkill", Json{{"upgradeSkill", "fly"}, {"amountChoice", nullptr}}, FunctionErrorCode::InvalidArgument, "Unknown skill"},
        {"upgradeSkill", Json{{"upgradeSkill", nullptr}, {"amountChoice", nullptr}}, FunctionErrorCode::InvalidArgument, "Choose one"},
        {"upgradeSkill", Json{{"upgradeSkill", "tnt"}, {"amountChoice", "tnt"}}, FunctionErrorCode::InvalidArgument, "Choose one"},
        {"upgradeSkill", Json{{"upgradeSkill", nullptr}, {"amountChoice", ""}}, FunctionErrorCode::InvalidArgument, "Choose one"},
        {"upgradeSkill", Json{{"upgradeSkill", nullptr}, {"amountChoice", "star"}}, FunctionErrorCode::FailedPrecondition, "No free stock"},
        {"upgradeSkill", Json{{"upgradeSkill", 3}, {"amountChoice", nullptr}}, FunctionErrorCode::InvalidArgument, "text"},
        {"buyCharacter", Json{{"characterName", "Nobody"}}, std::nullopt, "Unknown character"},
        {"buyCharacter", Json{{"characterName", "Tovik"}}, std::nullopt, "already own"},
        {"buyCharacter", Json{{"characterName", "Dovrin"}}, std::nullopt, "Not enough coins"},
        {"buyCharacter", Json::object(), std::nullopt, "required"},
        {"buyItem", Json{{"itemId", 401}}, std::nullopt, "Unknown item"},
        {"buyItem", Json{{"itemId", -1}}, std::nullopt, "Unknown item"},
        {"buyItem", Json{{"itemId", 505}}, std::nullopt, "Not enough credit"},
        {"buyItem", Json{{"itemId", "101"}}, std::nullopt, "Unknown item"},
        {"sellItem", Json{{"itemId", 102}}, std::nullopt, "do not own"},
        {"sellItem", Json{{"itemId", 999}}, std::nullopt, "Unknown item"},
        {"sendItem", Json{{"itemId", 101}, {"amount", 1}, {"recipientName", "Bob"}}, std::nullopt, "yourself"},
        {"sendItem", Json{{"itemId", 101}, {"amount", 1}, {"recipientName", " bob "}}, std::nullopt, "yourself"},
        {"sendItem", Json{{"itemId", 101}, {"amount", 1}, {"recipientName", "Nobody"}}, std::nullopt, "No player"},
        {"sendItem", Json{{"itemId", 101}, {"amount", 1}, {"recipientName", "   "}}, std::nullopt, "name of a player"},
        {"sendItem", Json{{"itemId", 101}, {"amount", 0}, {"recipientName", "Alice"}}, std::nullopt, "Invalid amount"},
        {"sendItem", Json{{"itemId", 101}, {"amount", -2}, {"recipientName", "Alice"}}, std::nullopt, "Invalid amount"},
        {"sendItem", Json{{"itemId", 101}, {"amount", 3}, {"recipientName", "Alice"}}, std::nullopt, "that many"},
        {"sendItem", Json{{"itemId", 101}, {"amount", 100000}, {"recipientName", "Alice"}}, std::nullopt, "Invalid amount"},
        {"sendItem", Json{{"itemId", 102}, {"amount", 1}, {"recipientName", "Alice"}}, std::nullopt, "that many"},
        {"sendItem", Json{{"itemId", 401}, {"amount", 1}, {"recipientName", "Alice"}}, std::nullopt, "Unknown item"},
        {"play", Json{{"lifeInput", 0}}, FunctionErrorCode::InvalidArgument, "1 to 3"},
        {"play", Json{{"lifeInput", 4}}, FunctionErrorCode::InvalidArgument, "1 to 3"},
        {"verifyRun_test", Json::object(), FunctionErrorCode::InvalidArgument, "Run record refused"},
    };
    for (const auto& c : cases) {
        // Taken anew for each row, so a row that changes something is named by its own label.
        const std::string before = Snapshot();
        auto r = Call(c.name, c.payload);
        const std::string label = std::string(c.name) + " " + c.payload.dump();
        // There are two shapes of refusal. Some functions fail the call with an error code, while
        // the shop functions answer normally with success set to false and a message.
        if (c.error) {
            // An ASSERT, because the error is dereferenced below and would be missing on a
            // successful call.
            ASSERT_TRUE(r.faulted()) << label;
            EXPECT_EQ(CodeOf(r), *c.error) << label;
            // Only a fragment is searched for, so the rest of the wording may change.
            EXPECT_NE(FirstMessage(r).find(c.message), std::string::npos) << label << ": " << FirstMessage(r);
            // The overall message is the function's own, as the credit continue shows it.
            EXPECT_EQ(r.error->message, FirstMessage(r)) << label;
        } else {
            ASSERT_TRUE(r.ok()) << label;
            EXPECT_EQ(r.value["success"], false) << label;
            EXPECT_NE(r.value["message"].get<std::string>().find(c.message), std::string::npos)
                << label << ": " << r.value["message"];
        }
        EXPECT_EQ(Snapshot(), before) << label;
    }
    // Alice was the recipient in several refused transfers and must not have received a hat.
    EXPECT_EQ(Player(alice)["bag"]["hat"], Json::array());
}

TEST_F(FunctionsTest, CallsNeedTheirRegionAndAnAccount) {
    NewPlayer("Alice");
    // The function exists but is asked for in another region, which is answered exactly like an
    // unknown name.
    auto wrongRegion = Call("getMyRank", std::nullopt, "us-central1");
    EXPECT_EQ(CodeOf(wrongRegion), FunctionErrorCode::NotFound);
    // Without a region argument the call goes to the default one. sayHello is found only in
    // us-central1, where it answers below.
    EXPECT_EQ(CodeOf(Call("sayHello", Json{{"name", "Tovik"}})), FunctionErrorCode::NotFound);
    EXPECT_EQ(CodeOf(Call("noSuchFunction")), FunctionErrorCode::NotFound);
    auto hello = Call("sayHello", Json{{"name", "Tovik"}}, "us-central1");
    ASSERT_TRUE(hello.ok());
    EXPECT_EQ(hello.value["message"], "Hello, Tovik!");

    services->SignOut();
    const std::string before = Snapshot();
    // One payload serves the four functions although it does not suit them. With a signed-in
    // caller an unusable run record gives InvalidArgument, so Unauthenticated here shows that the
    // account is checked before the payload.
    for (const char* f : {"getMyRank", "createPlayerData", "buyItem", "verifyRun_test"})
        EXPECT_EQ(CodeOf(Call(f, Json{{"username", "Zed"}, {"itemId", 101}})), FunctionErrorCode::Unauthenticated) << f;
    EXPECT_TRUE(Call("sayHello", std::nullopt, "us-central1").ok()) << "the test function needs no account";
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(FunctionsTest, NamesAreTrimmedBoundedAndUnique) {
    NewPlayer("Alice");
    struct Case {
        std::string name;
        bool accepted;
    };
    // Twenty characters are accepted and twenty-one are not. Surrounding spaces and tabs are
    // removed first, so " Alice\t" collides with the existing name and four spaces count as empty.
    const Case cases[] = {
        {"alice", false},                    // unique regardless of letter case
        {" Alice\t", false},
        {"", false},
        {"    ", false},
        {std::string(21, 'x'), false},
        {std::string(20, 'x'), true},
        {"นักวิ่ง", true},                    // Thai: counted in characters, not bytes
        {"bad\x01name", false},
        {"\xC3\x28", false},                 // not UTF-8
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each row gets a fresh account (p0, p1 and so on), because a caller who already has a
        // profile would be refused for that reason and not for the name.
        services->SignOut();
        ASSERT_TRUE(SignUp(std::string("p").append(std::to_string(n++)).append("@example.org"), "secret1").ok());
        // Taken after the sign-up, so the new account itself does not count as a change.
        const std::string before = Snapshot();
        auto r = Call("createPlayerData", Json{{"username", c.name}});
        EXPECT_EQ(r.ok(), c.accepted) << "'" << c.name << "' " << FirstMessage(r);
        if (!c.accepted) {
            EXPECT_EQ(Snapshot(), before) << c.name;
        }
    }
    // The last row was refused, so its account is still without a profile and the number in place
    // of a name is what gets refused.
    EXPECT_EQ(CodeOf(Call("createPlayerData", Json{{"username", 7}})), FunctionErrorCode::InvalidArgument);
}

TEST_F(FunctionsTest, ShopCallsMoveCoinsCreditAndItemsByTheSharedPrices) {
    const std::string alice = NewPlayer("Alice");
    const std::string bob = NewPlayer("Bob");
    // Thirty credits pay for two purchases at 4 each and leave the 22 checked below.
    Edit(bob, [](Json& d) { d["credit"] = 30; });

    auto bought = Call("buyItem", Json{{"itemId", 101}});  // sells for 2, bought for twice that
    ASSERT_TRUE(bought.ok());
    EXPECT_EQ(bought.value, (Json{{"success", true}, {"message", "Item bought."}, {"buyPrice", 4}}));
    ASSERT_TRUE(Call("buyItem", Json{{"itemId", 101}}).ok());
    EXPECT_EQ(Player(bob)["credit"], 22);
    // The bag is a list with one entry per copy, so the same item appears twice.
    EXPECT_EQ(Player(bob)["bag"]["hat"], Json::array({101, 101}));

    auto sold = Call("sellItem", Json{{"itemId", 101}});
    ASSERT_TRUE(sold.ok());
    EXPECT_EQ(sold.value["success"], true);
    EXPECT_EQ(sold.value["sellPrice"], 2);
    // 22 plus the sale price of 2. The sale removes one copy and leaves the other.
    EXPECT_EQ(Player(bob)["credit"], 24);
    EXPECT_EQ(Player(bob)["bag"]["hat"], Json::array({101}));

    // The recipient is found despite the spaces and capitals, and receives the item without being
    // signed in.
    auto sent = Call("sendItem", Json{{"itemId", 101}, {"amount", 1}, {"recipientName", " ALICE "}});
    ASSERT_TRUE(sent.ok());
    EXPECT_EQ(sent.value["success"], true);
    EXPECT_EQ(Player(bob)["bag"]["hat"], Json::array());
    EXPECT_EQ(Player(alice)["bag"]["hat"], Json::array({101}));

    // A new player has 100000 coins, so the 50000 left over show that this character costs 50000.
    auto feblo = Call("buyCharacter", Json{{"characterName", "Feblo"}});
    ASSERT_TRUE(feblo.ok());
    EXPECT_EQ(feblo.value, (Json{{"success", true}, {"message", "Character unlocked."}, {"remainingCoin", 50000}}));
    EXPECT_EQ(Player(bob)["characters"]["Feblo"], true);
    EXPECT_EQ(Player(bob)["coin"], 50000);
    // Bob still holds exactly what the character cost, so this is refused because he owns it and
    // not for lack of coins. The refusal still reports the balance.
    auto again = Call("buyCharacter", Json{{"characterName", "Feblo"}});
    EXPECT_EQ(again.value["success"], false);
    EXPECT_EQ(again.value["remainingCoin"], 50000);
}

TEST_F(FunctionsTest, TheBuyPriceIsASetting) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before Open() reads it.
    std::ofstream(dir / engine::ServiceSettings::kFileName)
        << R"({"buyPriceFactor": 3, "buyPrices": {"601": 7, "x": 5, "602": -1}})";
    Open();
    const std::string uid = NewPlayer("Alice");
    Edit(uid, [](Json& d) { d["credit"] = 100; });
    // No price is listed for 101, so its sale price of 2 is multiplied by the factor 3. For 601
    // the listed 7 is used instead of the factor.
    EXPECT_EQ(Call("buyItem", Json{{"itemId", 101}}).value["buyPrice"], 6);
    EXPECT_EQ(Call("buyItem", Json{{"itemId", 601}}).value["buyPrice"], 7);
    // The negative price falls back to the factor, giving 600. Only 87 credits are left by then,
    // and the reply still names the price.
    EXPECT_EQ(Call("buyItem", Json{{"itemId", 602}}).value["buyPrice"], 600) << "a bad entry is ignored";
    // 100 less 6 and 7. The purchase at 600 took nothing.
    EXPECT_EQ(Player(uid)["credit"], 87);
}

TEST_F(FunctionsTest, SkillUpgradesFollowThePriceTableAndEveryTenthLevelGivesAFreeStock) {
    const std::string uid = NewPlayer("Alice");
    // Exactly one of the two fields is set. The other is sent as null, since setting both or
    // neither is refused.
    auto up = Call("upgradeSkill", Json{{"upgradeSkill", "wings"}, {"amountChoice", nullptr}});
    ASSERT_TRUE(up.ok());
    EXPECT_EQ(up.value["amountIncreased"], false);
    EXPECT_EQ(up.value["newSkillLevel"], 1);
    // The first upgrade costs 3000 of the 100000 welcome coins, and it raises the player's level
    // along with the skill's.
    EXPECT_EQ(up.value["newCoin"], 97000);
    EXPECT_EQ(up.value["playerLevel"], 2);
    EXPECT_EQ(up.value["canPlusAmount"], false);
    EXPECT_TRUE(up.value["message"].is_string());

    // Level 9 costs 10,000 and reaching level 10 opens the free stock.
    Edit(uid, [](Json& d) {
        d["level"] = 9;
        d["coin"] = 10000;
    });
    auto nine = Call("upgradeSkill", Json{{"upgradeSkill", "heart"}, {"amountChoice", nullptr}});
    ASSERT_TRUE(nine.ok());
    // The balance matched the price exactly, so having just enough is sufficient and leaves 0.
    EXPECT_EQ(nine.value["newCoin"], 0);
    EXPECT_EQ(nine.value["newSkillLevel"], 2) << "heart starts at level 1";
    EXPECT_EQ(nine.value["canPlusAmount"], true);
    // The same upgrade again, now with no coins left and the free stock not yet taken.
    EXPECT_EQ(CodeOf(Call("upgradeSkill", Json{{"upgradeSkill", "heart"}, {"amountChoice", nullptr}})),
              FunctionErrorCode::FailedPrecondition);

    // Swaps the two fields: nothing is upgraded, and the free stock opened at level 10 is taken.
    // Doing so closes the offer, so a second one needs another tenth level.
    auto stock = Call("upgradeSkill", Json{{"upgradeSkill", nullptr}, {"amountChoice", "tnt"}});
    ASSERT_TRUE(stock.ok());
    EXPECT_EQ(stock.value, (Json{{"message", "+1 tnt"}, {"amountIncreased", true}, {"canPlusAmount", false}}));
    EXPECT_EQ(Player(uid)["skills"]["tntAmount"], 1);
    EXPECT_EQ(Player(uid)["skills"]["canPlusAmount"], false);

    // Coins are set high on purpose, so that the refusal at level 100 is not simply due to an
    // empty balance.
    Edit(uid, [](Json& d) {
        d["level"] = 100;
        d["coin"] = 5000000;
    });
    EXPECT_EQ(CodeOf(Call("upgradeSkill", Json{{"upgradeSkill", "star"}, {"amountChoice", nullptr}})),
              FunctionErrorCode::FailedPrecondition);
}

TEST_F(FunctionsTest, CreditContinueRankAndPlayAnswerWhatTheClientReads) {
    // The options are handed over when the services open, so they are set first.
    functionOptions.gameVersion = "2.3.4";
    Open();
    const std::string alice = NewPlayer("Alice");
    const std::string bob = NewPlayer("Bob");
    // Changes the document alone, which is why the row has to be updated separately below.
    Edit(alice, [](Json& d) { d["highestDistance"] = 9000.5; });
    // The leaderboard rows follow the functions; rank from the stored best distances.
    services->store().db().Exec("UPDATE leaderboard_rows SET highest = 9001 WHERE uid = '" + alice + "'");
    // Bob was made last and is the caller. His distance is 0 and Alice's row is ahead, which puts
    // him second.
    auto rank = Call("getMyRank");
    ASSERT_TRUE(rank.ok());
    EXPECT_EQ(rank.value, (Json{{"rank", 2}, {"game_version", "2.3.4"}}));

    Edit(bob, [](Json& d) { d["credit"] = 5; });
    // A cost is sent as a negative number and echoed as the change: 5 less 2 leaves 3.
    auto paid = Call("creditHandle", Json{{"credit", -2}});
    ASSERT_TRUE(paid.ok());
    EXPECT_EQ(paid.value["changed"], -2);
    EXPECT_TRUE(paid.value["message"].is_string());
    EXPECT_EQ(Player(bob)["credit"], 3);

    const std::string before = Snapshot();
    // Only answers with the lives. The snapshot taken before has to match afterwards, so this call
    // stores nothing.
    auto play = Call("play", Json{{"lifeInput", 2}});
    ASSERT_TRUE(play.ok());
    EXPECT_EQ(play.value["currentLife"], 3);
    EXPECT_TRUE(play.value["message"].is_string());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(FunctionsTest, AFailureInsideACallRollsBackEverythingItWrote) {
    ASSERT_TRUE(SignUp("alice@example.org", "secret1").ok());
    // The leaderboard is written after the name and the document: breaking it
    // makes the call fail halfway through.
    services->store().db().Exec(
        "CREATE TRIGGER full BEFORE INSERT ON leaderboard_rows BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // The account made by the sign-up is already included, so just the traces of the failed call
    // could make a difference.
    const std::string before = Snapshot();
    auto r = Call("createPlayerData", Json{{"username", "Alice"}});
    ASSERT_TRUE(r.faulted());
    // An error from the database reaches the client as Internal and not as one of the codes for
    // refused input.
    EXPECT_EQ(CodeOf(r), FunctionErrorCode::Internal);
    EXPECT_EQ(Snapshot(), before);
    // The account is still signed in but has no profile document, although that was written before
    // the failure.
    EXPECT_FALSE(services->store().GetDocument("players", services->CurrentUser()->userId));
}

TEST_F(FunctionsTest, TheLeaderboardHoldsTheBestRowsWithTiesInTheOrderPlayersAppeared) {
    // Two rows for three players, so that one always falls off and the cut can be seen.
    functionOptions.leaderboardRows = 2;
    Open();
    // Reads the board afresh at each use and writes a row as "username:distance". It dereferences
    // the stored document, so at least one profile must exist before it is called.
    auto names = [&] {
        std::vector<std::string> out;
        const Json board = *services->store().GetDocument("New_Leaderboard", "LeaderboardList");
        for (const auto& row : board["players"])
            out.push_back(row["username"].get<std::string>() + ":" + std::to_string(row["highestDistance"].get<int>()));
        return out;
    };
    // A level upgrade refreshes the caller's row from the stored document.
    auto reachAndUpgrade = [&](const std::string& email, double distance) {
        ASSERT_TRUE(SignIn(email, "secret-" + email.substr(0, email.find('@'))).ok());
        Edit(services->CurrentUser()->userId, [&](Json& d) { d["highestDistance"] = distance; });
        ASSERT_TRUE(Call("upgradeSkill", Json{{"upgradeSkill", "star"}, {"amountChoice", nullptr}}).ok());
    };
    NewPlayer("A");
    NewPlayer("B");
    NewPlayer("C");
    // With all three at 0 the order of appearance decides, and C is the one cut off.
    EXPECT_EQ(names(), (std::vector<std::string>{"A:0", "B:0"}));
    // Distances are stored on the board rounded: 500.4 becomes 500.
    reachAndUpgrade("C@example.org", 500.4);
    EXPECT_EQ(names(), (std::vector<std::string>{"C:500", "A:0"}));
    // 499.6 also becomes 500. The two now tie although C ran farther, because rows are ordered by
    // the rounded value, and the earlier player goes first.
    reachAndUpgrade("B@example.org", 499.6);
    EXPECT_EQ(names(), (std::vector<std::string>{"B:500", "C:500"})) << "B appeared before C";
    reachAndUpgrade("A@example.org", 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"B:500", "C:500"}));
    // A was signed in last and is the caller. The rank counts players beyond the rows the board
    // keeps, so it can be 3 on a board of two.
    auto rank = Call("getMyRank");
    EXPECT_EQ(rank.value["rank"], 3);
}

}  // namespace
}  // namespace server::testing
