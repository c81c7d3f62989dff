#include "server/ServerTables.h"

#include <map>

namespace server {

std::optional<std::string> BagCategoryOf(int itemId) {
    switch (itemId / 100) {
        case 1: return "hat";
        case 2: return "top";
        case 3: return "bottom";
        case 4: return "shoes";
        case 5: return "wing";
        case 6: return "gun";
        default: return std::nullopt;
    }
}

namespace {

// Stand-in rows until the game's table module is linked in.
class InterimTables : public ServerTables {
public:
    std::optional<int> ItemSellPrice(int itemId) const override {
        static const std::map<int, int> kSell = {
            {101, 2},   {102, 10},  {103, 10},  {104, 10},  {201, 1},  {202, 1},  {203, 1},  {204, 1},  {205, 1},
            {206, 1},   {207, 1},   {208, 1},   {209, 20},  {210, 20}, {211, 20}, {212, 20}, {213, 20}, {214, 20},
            {215, 20},  {301, 1},   {302, 1},   {303, 1},   {304, 1},  {305, 1},  {306, 1},  {307, 1},  {308, 1},
            {309, 20},  {310, 20},  {311, 20},  {312, 20},  {313, 20}, {314, 20}, {315, 20}, {501, 5},  {502, 5},
            {503, 100}, {504, 100}, {505, 500}, {601, 10},  {602, 200}, {603, 30}, {604, 30}};
        auto it = kSell.find(itemId);
        if (it == kSell.end()) return std::nullopt;
        return it->second;
    }
    std::optional<int> CharacterPrice(const std::string& id) const override {
        static const std::map<std::string, int> kPrices = {{"Tovik", 100},     {"Dovrin", 1000000},
                                                           {"Gulvane", 100000}, {"Feblo", 50000},
                                                           {"Okkado", 500000},  {"Zinnet", 100000}};
        auto it = kPrices.find(id);
        if (it == kPrices.end()) return std::nullopt;
        return it->second;
    }
    int SkillUpgradePrice(int level) const override {
        if (level <= 0 || level > 100) return 0;
        if (level == 100) return 1000000;
        static const int kBase[10] = {3000, 7000, 20000, 60000, 100000, 150000, 220000, 300000, 400000, 500000};
        static const int kNine[10] = {10000, 30000, 100000, 200000, 300000, 500000, 700000, 900000, 1100000, 1300000};
        return level % 10 == 9 ? kNine[level / 10] : kBase[level / 10];
    }
    double CoinAccumulatorStep(int coinValue) const override { return 0.01 * coinValue; }
    double HitAccumulatorStep() const override { return 0.1; }
};

}  // namespace

const ServerTables& ServerTables::Game() {
    static InterimTables tables;
    return tables;
}

}  // namespace server
