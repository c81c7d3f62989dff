/*
 * Adapts the game's shared tables to the ServerTables interface, turning "not found" into an empty
 * optional so that callers can tell an unknown id from a price of 0. The one instance behind
 * Game() holds no data of its own.
 */
#include "server/ServerTables.h"

#include "game/tables/CharacterPriceTable.h"
#include "game/tables/ItemTable.h"
#include "game/tables/RunRecordSteps.h"
#include "game/tables/SkillPriceTable.h"

namespace server {

std::optional<std::string> BagCategoryOf(int itemId) {
    auto category = game::ItemTable::BagCategory(itemId);
    if (category.empty()) return std::nullopt;
    return std::string(category);
}

namespace {

// The game's shared table module: the same rows the client prices with.
class GameTables : public ServerTables {
public:
    std::optional<int> ItemSellPrice(int itemId) const override {
        const auto* row = game::ItemTable::Find(itemId);
        if (!row) return std::nullopt;
        return row->sellPrice;
    }
    // IsCharacter is asked first because PriceOf returns a plain number, which could not say
    // "unknown".
    std::optional<int> CharacterPrice(const std::string& id) const override {
        if (!game::CharacterPriceTable::IsCharacter(id)) return std::nullopt;
        return game::CharacterPriceTable::PriceOf(id);
    }
    int SkillUpgradePrice(int level) const override { return game::SkillPriceTable::PriceFor(level); }
    // A value that matches no band gives a step of 0, so such coins add nothing to the
    // accumulator.
    double CoinAccumulatorStep(int coinValue) const override {
        for (const auto& band : game::RunRecordSteps::kCoinBands)
            if (band.coinValue == coinValue) return band.step;
        return 0.0;
    }
    double HitAccumulatorStep() const override { return game::RunRecordSteps::kHitStep; }
};

}  // namespace

const ServerTables& ServerTables::Game() {
    // Built on the first call, which C++ makes thread-safe, and kept until the program exits, so
    // callers may hold the reference.
    static GameTables tables;
    return tables;
}

}  // namespace server
