/*
 * Pins the values the shared price and coin tables return, above all at the edges where one band
 * gives way to the next and for input outside them. Each test compares static lookups with literal
 * expected values, so a change to a table has to be made here too.
 */
#include <gtest/gtest.h>

#include "game/tables/CharacterPriceTable.h"
#include "game/tables/RunRecordSteps.h"
#include "game/tables/SkillPriceTable.h"

namespace game::testing {
namespace {

TEST(SkillPriceTableTest, PricesEveryDecadeEdgeAndOutsideTheLevels) {
    struct Case {
        int level;
        int price;
    };
    // A level ending in 9 has its own higher price: 8 costs 3,000, 9 costs 10,000 and 10 drops to
    // 7,000. Levels below 1 or above 100 cost 0.
    const Case cases[] = {
        {-1, 0},        {0, 0},         {1, 3'000},     {8, 3'000},      {9, 10'000},
        {10, 7'000},    {18, 7'000},    {19, 30'000},   {20, 20'000},    {29, 100'000},
        {30, 60'000},   {39, 200'000},  {40, 100'000},  {49, 300'000},   {50, 150'000},
        {59, 500'000},  {60, 220'000},  {69, 700'000},  {70, 300'000},   {79, 900'000},
        {80, 400'000},  {89, 1'100'000}, {90, 500'000}, {98, 500'000},   {99, 1'300'000},
        {100, 1'000'000}, {101, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(SkillPriceTable::PriceFor(c.level), c.price);
    }
}

TEST(CharacterPriceTableTest, RosterOrderPricesAndUnknownIds) {
    const std::pair<const char*, int> expected[] = {
        {"Tovik", 100},     {"Dovrin", 1'000'000}, {"Gulvane", 100'000},
        {"Feblo", 50'000},  {"Okkado", 500'000},   {"Zinnet", 100'000},
    };
    const auto& rows = CharacterPriceTable::Rows();
    ASSERT_EQ(rows.size(), std::size(expected));
    // Rows are compared by index, so reordering the roster fails even with unchanged prices.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id, expected[i].first);
        EXPECT_EQ(CharacterPriceTable::PriceOf(expected[i].first), expected[i].second);
    }
    // Lookup is case-sensitive, and an unknown id gets a prohibitive price, not 0.
    EXPECT_EQ(CharacterPriceTable::PriceOf("tovik"), 9'999'999);
    EXPECT_EQ(CharacterPriceTable::PriceOf(""), 9'999'999);
    EXPECT_FALSE(CharacterPriceTable::IsCharacter("Nobody"));
}

TEST(RunRecordStepsTest, CoinBandEdgesAreExclusiveLikeTheCoinValues) {
    struct Case {
        float z;
        int value;
    };
    // An edge belongs to the band below it: 2500 still gives 1, 2500.1 gives 2.
    const Case cases[] = {{-5.f, 1}, {2500.f, 1}, {2500.1f, 2}, {5000.f, 2},
                          {5000.5f, 3}, {8000.f, 3}, {8000.5f, 5}, {1e6f, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(RunRecordSteps::BandAt(c.z).coinValue, c.value);
        EXPECT_GT(RunRecordSteps::CoinStepAt(c.z), 0.f);
    }
    EXPECT_GT(RunRecordSteps::kHitStep, 0.f);
}

}  // namespace
}  // namespace game::testing
