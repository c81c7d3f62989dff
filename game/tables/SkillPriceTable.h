#pragma once
// Coin price of the next skill upgrade by player level; shared by the skill
// panel and the local services' "upgradeSkill". The table is the rule: within
// each group of ten levels the one ending in 9 is dearer, with no formula.
namespace game {

class SkillPriceTable {
public:
    SkillPriceTable() = delete;

    static constexpr int kMaxLevel = 100;

    // 0 for level 0, negative levels and levels above 100. Level 100 has a
    // price that is never charged: nothing is sold at the top level.
    static int PriceFor(int level);
};

}  // namespace game
