/*
 * Exercises a static registry that maps names to callables taking a JSON argument array and an
 * error string, together with the Arg readers with which operations check their arguments. The
 * tests register an operation, run it through Operations::Call and look at the returned bool, the
 * error text or a local the operation wrote to. The registry is static and would carry entries
 * from one test to the next, so the fixture empties it. The last test covers sections, callbacks
 * whose JSON results Snapshot gathers into one object.
 */
#include "engine/core/Operations.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace engine {
namespace {

using Json = Operations::Json;
// A JSON value in memory can hold NaN or infinity although JSON text cannot, so these rows have to
// be built from doubles. In a failure message dump() prints them as null.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class OperationsTest : public ::testing::Test {
protected:
    // Some operations capture locals of a test body by reference and must not stay callable after
    // it returns. The exact list expected from Names() also needs an empty start.
    void TearDown() override { Operations::Clear(); }
};

TEST_F(OperationsTest, UnknownOperationFailsWithItsName) {
    std::string error;
    EXPECT_FALSE(Operations::Call("GameManager.SetGameState", Json::array({"Running"}), &error));
    EXPECT_EQ(error, "unknown operation GameManager.SetGameState");

    // Same name and arguments as the failed call above, so only the registration can make the
    // difference.
    Operations::Register("GameManager.SetGameState", [](const Json&, std::string*) { return true; });
    EXPECT_TRUE(Operations::Call("GameManager.SetGameState", Json::array({"Running"}), &error));
    Operations::Unregister("GameManager.SetGameState");
    EXPECT_FALSE(Operations::Has("GameManager.SetGameState"));
    // A null error pointer is allowed; the failure then shows in the returned bool alone.
    EXPECT_FALSE(Operations::Call("GameManager.SetGameState", Json::array(), nullptr));
}

TEST_F(OperationsTest, CallPassesArgumentsAndReplacesOnReRegister) {
    int rank = -1;
    Operations::Register("LevelControls.SetCurrentRank", [&](const Json& args, std::string* error) {
        // A reader returns an empty optional on bad input and fills in the error itself, so the
        // operation only has to return false.
        auto r = ArgInt(args, 0, error);
        if (!r) return false;
        rank = *r;
        return true;
    });
    ASSERT_TRUE(Operations::Call("LevelControls.SetCurrentRank", Json::array({3}), nullptr));
    EXPECT_EQ(rank, 3);

    // The second registration takes the place of the first: 99 shows that the new callable ran,
    // and the single entry in Names() shows that no duplicate is kept.
    Operations::Register("LevelControls.SetCurrentRank", [&](const Json&, std::string*) {
        rank = 99;
        return true;
    });
    ASSERT_TRUE(Operations::Call("LevelControls.SetCurrentRank", Json::array({3}), nullptr));
    EXPECT_EQ(rank, 99);
    EXPECT_EQ(Operations::Names(), std::vector<std::string>{"LevelControls.SetCurrentRank"});
}

// The readers are handed the arguments, an index and the error pointer but no name, yet the text
// must contain Op.Do, so the name has to come from the call in progress.
TEST_F(OperationsTest, ArgumentKindErrorsNameTheOperationAndIndex) {
    struct Case {
        Json args;
        const char* kind;  // which helper reads argument 0
        const char* error;
    };
    // The texts are compared exactly, so changed wording breaks rows here. 5000000000 is refused
    // as an int because it exceeds 2147483647. 1e308 fits a double and -3.5e38 does too, but both
    // lie outside the float range of about 3.4e38 and would turn infinite when narrowed.
    const Case cases[] = {
        {Json::array({5}), "string", "argument 0 of Op.Do must be a string"},
        {Json::array(), "string", "argument 0 of Op.Do must be a string (missing)"},
        {Json::array({"5"}), "int", "argument 0 of Op.Do must be a whole number"},
        {Json::array({2.5}), "int", "argument 0 of Op.Do must be a whole number"},
        {Json::array({5000000000LL}), "int", "argument 0 of Op.Do must be a whole number"},
        {Json::array({true}), "float", "argument 0 of Op.Do must be a number"},
        {Json::array({1}), "bool", "argument 0 of Op.Do must be true or false"},
        {Json::array({Json::array()}), "object", "argument 0 of Op.Do must be an object"},
        // Numbers that would reach positions and timers as NaN or infinity.
        {Json::array({1e308}), "float", "argument 0 of Op.Do must be a finite number"},
        {Json::array({-3.5e38}), "float", "argument 0 of Op.Do must be a finite number"},
        {Json::array({kNaN}), "float", "argument 0 of Op.Do must be a finite number"},
        {Json::array({kInf}), "seconds", "argument 0 of Op.Do must be a finite number"},
        // Bounded kinds.
        {Json::array({-0.5}), "seconds", "argument 0 of Op.Do must be a number from 0 to 86400"},
        {Json::array({86401}), "seconds", "argument 0 of Op.Do must be a number from 0 to 86400"},
        {Json::array({1e30}), "speed", "argument 0 of Op.Do must be a number from 0 to 1000"},
        {Json::array({1.01}), "volume", "argument 0 of Op.Do must be a number from 0 to 1"},
    };
    for (const Case& c : cases) {
        // Held as std::string so that == in the lambda compares text and not pointers. The lambda
        // takes its own copy.
        std::string kind = c.kind;
        // Registers the same name again for every row, relying on replacement to swap in the
        // reader under test.
        Operations::Register("Op.Do", [kind](const Json& args, std::string* error) {
            if (kind == "string") return ArgString(args, 0, error).has_value();
            if (kind == "int") return ArgInt(args, 0, error).has_value();
            if (kind == "float") return ArgFloat(args, 0, error).has_value();
            if (kind == "seconds") return ArgFloatIn(args, 0, error, kArgSeconds).has_value();
            if (kind == "speed") return ArgFloatIn(args, 0, error, kArgSpeed).has_value();
            if (kind == "volume") return ArgFloatIn(args, 0, error, kArgVolume).has_value();
            if (kind == "bool") return ArgBool(args, 0, error).has_value();
            // Any kind not matched above ends up here, so a mistyped kind in the table would be
            // read as an object.
            return ArgObject(args, 0, error).has_value();
        });
        // Fresh for each row, so a message left by the row before cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(Operations::Call("Op.Do", c.args, &error)) << c.args.dump();
        EXPECT_EQ(error, c.error) << c.args.dump();
    }
}

TEST_F(OperationsTest, ArgumentReadersAcceptTheirKinds) {
    // 2.0 is stored as a floating-point number but has no fraction, so ArgInt takes it as 2, while
    // 2.5 is refused in the table above.
    Json args = Json::array({"Running", 2.0, 1.5, false, Json{{"coins", 3}}});
    std::string error;
    EXPECT_EQ(ArgString(args, 0, &error), "Running");
    EXPECT_EQ(ArgInt(args, 1, &error), 2);
    EXPECT_FLOAT_EQ(ArgFloat(args, 2, &error).value(), 1.5f);
    // The ends of a range belong to it; the float range itself is finite.
    EXPECT_EQ(ArgFloatIn(Json::array({0}), 0, &error, kArgSeconds), 0.f);
    EXPECT_EQ(ArgFloatIn(Json::array({86400}), 0, &error, kArgSeconds), 86400.f);
    EXPECT_EQ(ArgFloatIn(Json::array({1}), 0, &error, kArgVolume), 1.f);
    // 3e38 is just under the largest float, about 3.4e38, so it passes the finite check.
    EXPECT_EQ(ArgFloat(Json::array({3e38}), 0, &error), 3e38f);
    EXPECT_EQ(ArgBool(args, 3, &error), false);
    EXPECT_EQ(ArgObject(args, 4, &error).value()["coins"], 3);
    // All the readers above shared this string, so it also shows that a successful read writes no
    // error.
    EXPECT_TRUE(error.empty());
}

TEST_F(OperationsTest, ArgCountAndNonArrayArguments) {
    Operations::Register("RefHolder.OnRespawn", [](const Json& args, std::string* error) {
        return ArgCount(args, 0, error);
    });
    std::string error;
    EXPECT_FALSE(Operations::Call("RefHolder.OnRespawn", Json::array({1}), &error));
    EXPECT_EQ(error, "RefHolder.OnRespawn takes 0 arguments, got 1");
    // This argument is an object with one entry. The message about an array, not about a count,
    // shows that the container kind is checked before the operation's own ArgCount matters.
    EXPECT_FALSE(Operations::Call("RefHolder.OnRespawn", Json{{"a", 1}}, &error));
    EXPECT_EQ(error, "arguments of RefHolder.OnRespawn must be an array");
}

TEST_F(OperationsTest, ThrowingOperationBecomesAnError) {
    Operations::Register("PlayerData.SetPlayerData", [](const Json& args, std::string*) -> bool {
        // at("missing") throws on the empty object, so the comparison is not reached. Call has to
        // catch this and turn it into false plus a text.
        return args.at(0).at("missing").get<int>() > 0;
    });
    std::string error;
    EXPECT_FALSE(Operations::Call("PlayerData.SetPlayerData", Json::array({Json::object()}), &error));
    EXPECT_FALSE(error.empty());
    // The name of the running operation must be reset on the throwing path too, or later errors
    // would name the wrong operation.
    EXPECT_EQ(Operations::current(), "");
}

TEST_F(OperationsTest, OperationMayUnregisterItselfWhileRunning) {
    Operations::Register("Tutorial.Close", [](const Json&, std::string*) {
        // Removes the entry whose callable is executing; Call must still deliver its true result.
        Operations::Unregister("Tutorial.Close");
        return true;
    });
    EXPECT_TRUE(Operations::Call("Tutorial.Close", Json::array(), nullptr));
    EXPECT_FALSE(Operations::Has("Tutorial.Close"));
}

TEST_F(OperationsTest, SnapshotCollectsRegisteredSectionsInOrder) {
    EXPECT_EQ(Operations::Snapshot(), Json::object());
    // "player" is registered first but sorts after "broken" and "game", so finding it at begin()
    // proves registration order and not alphabetical order.
    Operations::RegisterSection("player", [] { return Json{{"life", 3}}; });
    Operations::RegisterSection("game", [] { return Json{{"state", "Running"}}; });
    // One failing section must not lose the others: its exception text is stored under "error" in
    // its own place. The return type is spelled out because a body that only throws would deduce
    // void.
    Operations::RegisterSection("broken", []() -> Json { throw std::runtime_error("no player"); });
    Json snap = Operations::Snapshot();
    ASSERT_EQ(snap.size(), 3u);
    EXPECT_EQ(snap.begin().key(), "player");
    EXPECT_EQ(snap["player"]["life"], 3);
    EXPECT_EQ(snap["game"]["state"], "Running");
    EXPECT_EQ(snap["broken"]["error"], "no player");

    Operations::UnregisterSection("player");
    Operations::RegisterSection("game", [] { return Json{{"state", "GameOver"}}; });
    snap = Operations::Snapshot();
    EXPECT_FALSE(snap.contains("player"));
    EXPECT_EQ(snap["game"]["state"], "GameOver");
    EXPECT_TRUE(Operations::HasSection("game"));
}

}  // namespace
}  // namespace engine
