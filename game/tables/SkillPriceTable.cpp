/*
 * Finds a price by splitting the level: the tens digit picks a row, the last digit picks the
 * column.
 */
#include "game/tables/SkillPriceTable.h"

#include <array>

namespace game {

int SkillPriceTable::PriceFor(int level) {
    if (level < 1 || level > kMaxLevel) return 0;
    // Has to come before the lookup: 100 / 10 is 10, one past the last row.
    if (level == kMaxLevel) return 1'000'000;
    struct Decade {
        int common;  // levels ending in 0..8 (the first decade starts at 1)
        int nine;    // the level ending in 9
    };
    static constexpr std::array<Decade, 10> decades{{
        {3'000, 10'000},
        {7'000, 30'000},
        {20'000, 100'000},
        {60'000, 200'000},
        {100'000, 300'000},
        {150'000, 500'000},
        {220'000, 700'000},
        {300'000, 900'000},
        {400'000, 1'100'000},
        {500'000, 1'300'000},
    }};
    // Level 29 reads row 2 and costs 100,000; level 30 reads row 3 and costs 60,000.
    const Decade& d = decades[static_cast<std::size_t>(level / 10)];
    return level % 10 == 9 ? d.nine : d.common;
}

}  // namespace game
