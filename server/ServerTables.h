#pragma once
// What the server functions need of the game's tables: prices and the run
// record's accumulator steps. One implementation reads the game's shared
// table module, so client and server never disagree on a price.
#include <optional>
#include <string>

namespace server {

class ServerTables {
public:
    virtual ~ServerTables() = default;

    // None: no such item in the catalog.
    virtual std::optional<int> ItemSellPrice(int itemId) const = 0;
    // None: no such character.
    virtual std::optional<int> CharacterPrice(const std::string& characterId) const = 0;
    // Coins for the next skill upgrade at a player level.
    virtual int SkillUpgradePrice(int playerLevel) const = 0;
    // The coin accumulator's step for a road coin of a value (1, 2, 3, 5),
    // and the hit accumulator's fixed step per damaging hit.
    virtual double CoinAccumulatorStep(int coinValue) const = 0;
    virtual double HitAccumulatorStep() const = 0;

    // The game's tables.
    static const ServerTables& Game();
};

// The bag list an item id belongs to: its hundreds digit ("hat" 1, "top" 2,
// "bottom" 3, "shoes" 4, "wing" 5, "gun" 6), or none.
std::optional<std::string> BagCategoryOf(int itemId);

}  // namespace server
