// The reply parser and the four reading rules for reply values.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "game/online/JsonHelper.h"

namespace game::testing {
namespace {

using Json = JsonHelper::Json;

// Checks how reply values become typed values: ParseToDictionary accepts a JSON map alone, and the
// text, integer, flag and strict flag rules either convert a value or throw MalformedReply. The
// rule tests are tables of JSON text and expected result, run through Check, which parses each row
// and calls the rule on it. The last tests cover required keys and the message of a refusal, which
// must stay short, printable and name the key.
TEST(JsonHelperTest, OnlyAMapIsAReplyMap) {
    EXPECT_FALSE(JsonHelper::ParseToDictionary(std::nullopt));
    // Each of these is valid JSON, so the parse succeeds and it is the missing map that gives
    // none, without an exception.
    for (const char* notAMap : {"[1, 2]", "3", "\"text\"", "true", "null"}) {
        EXPECT_FALSE(JsonHelper::ParseToDictionary(Json::parse(notAMap))) << notAMap;
    }
    auto reply = JsonHelper::ParseToDictionary(Json::parse(R"({"rank": 4, "nested": {"a": [1, 2.5]}})"));
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["rank"], 4);
    EXPECT_TRUE((*reply)["nested"]["a"][1].is_number_float());
}

// One row per value and rule: the result, or nullopt for a malformed reply.
template <class T>
struct RuleCase {
    const char* value;
    std::optional<T> result;
};

// Runs one rule over its table. The row's text is parsed as JSON first, so 12 is a number and "12"
// in inner quotes is a text. The key "k" stands in for the name a refusal would quote.
template <class T>
void Check(const std::function<T(const Json&, std::string_view)>& rule, const std::vector<RuleCase<T>>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Json value = Json::parse(c.value);
        if (c.result) {
            EXPECT_EQ(rule(value, "k"), *c.result);
        } else {
            EXPECT_THROW(rule(value, "k"), MalformedReply);
        }
    }
}

TEST(JsonHelperTest, TextRule) {
    // Numbers keep their digits and booleans become capitalised words; null, lists and maps are
    // refused.
    Check<std::string>(JsonHelper::ReadText, {
        {R"("สวัสดี")", "สวัสดี"}, {"12", "12"}, {"-3", "-3"}, {"2.5", "2.5"}, {"true", "True"},
        {"false", "False"}, {"null", std::nullopt}, {"[1]", std::nullopt}, {"{}", std::nullopt},
    });
}

TEST(JsonHelperTest, IntegerRuleRoundsHalvesToEvenAndKeeps32Bits) {
    // Rounding comes before the range test: 2147483647.4 becomes 2147483647 and fits, while
    // 2147483647.5 rounds to the even 2147483648 and is refused. A text must hold a whole number
    // in range, and null reads as 0. The lowest int is written as -2147483647 - 1 because
    // 2147483648 does not fit an int literal.
    Check<int>(JsonHelper::ReadInteger, {
        {"7", 7}, {"-7", -7}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"18446744073709551615", std::nullopt},
        {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"2.4999", 2}, {"2.51", 3}, {"1e10", std::nullopt},
        {"2147483647.4", 2147483647}, {"2147483647.5", std::nullopt},
        {R"("42")", 42}, {R"("-42")", -42}, {R"("4.2")", std::nullopt}, {R"("abc")", std::nullopt},
        {R"("")", std::nullopt}, {R"("99999999999")", std::nullopt},
        {"true", 1}, {"false", 0}, {"null", 0}, {"[1]", std::nullopt}, {"{}", std::nullopt},
    });
}

TEST(JsonHelperTest, FlagAndStrictFlagRules) {
    // A number other than zero is true, a text must spell true or false in any letter case, and
    // null is false.
    Check<bool>(JsonHelper::ReadFlag, {
        {"true", true}, {"false", false}, {"1", true}, {"0", false}, {"-2", true}, {"0.0", false}, {"0.5", true},
        {R"("True")", true}, {R"("FALSE")", false}, {R"("tRuE")", true}, {R"("yes")", std::nullopt},
        {R"("1")", std::nullopt}, {"null", false}, {"[]", std::nullopt},
    });
    // The strict rule takes JSON booleans alone, so even 1 and null are refused.
    Check<bool>(JsonHelper::ReadStrictFlag, {
        {"true", true}, {"false", false}, {"1", std::nullopt}, {R"("true")", std::nullopt}, {"null", std::nullopt},
    });
}

TEST(JsonHelperTest, ARequiredKeyMustBePresent) {
    const Json map = Json::parse(R"({"message": null})");
    // Presence is what counts: a null value passes here and is left to the reading rule that
    // follows.
    EXPECT_TRUE(JsonHelper::Required(map, "message").is_null());
    EXPECT_THROW(JsonHelper::Required(map, "success"), MalformedReply);
}

// A refused value is named in one bounded line, whatever its bytes: a text
// that is not UTF-8 once made the encoder throw past the callers' catch.
TEST(JsonHelperTest, ARefusedValueIsNamedInOneBoundedLine) {
    const Json notUtf8 = std::string("\xff\xfe") + "12";
    const Json longText = std::string(5000, 'x');
    const Json longList = Json(std::vector<int>(2000, 7));
    for (const Json* value : {&notUtf8, &longText, &longList}) {
        try {
            (void)JsonHelper::ReadInteger(*value, "coin");
            ADD_FAILURE() << "accepted";
        } catch (const MalformedReply& e) {
            const std::string why = e.what();
            EXPECT_LT(why.size(), 300u) << why;
            EXPECT_NE(why.find("\"coin\""), std::string::npos) << why;
            EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        }
    }
    // The byte that is not UTF-8 comes out as EF BF BD, the encoding of the replacement character
    // U+FFFD.
    EXPECT_EQ(JsonHelper::Shown(Json(std::string("a\xff"))), "\"a\xEF\xBF\xBD\"");

    // A key read from the reply itself is quoted as safely as its value.
    for (const std::string& key : {std::string("\fa"), std::string("\xff\n"), std::string(5000, 'k')}) {
        // The number 1201 is refused by the strict rule whatever the key, so these rounds test the
        // quoting of the key.
        try {
            (void)JsonHelper::ReadStrictFlag(Json(1201), key);
            ADD_FAILURE() << "accepted";
        } catch (const MalformedReply& e) {
            const std::string why = e.what();
            EXPECT_LT(why.size(), 300u) << why;
            // Read as unsigned char, since bytes of a UTF-8 sequence could be negative as plain
            // char and fail the comparison.
            for (unsigned char c : why) EXPECT_GE(c, 0x20) << why;
        }
    }
}

}  // namespace
}  // namespace game::testing
