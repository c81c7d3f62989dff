#pragma once
// The 43 wearable items as pure data, shared by the game's item catalog and
// the local services (sell prices, which bag list an item belongs to). The
// hundreds digit of an id is its category; no shoes exist.
#include <array>
#include <string_view>

namespace game {

struct ItemRow {
    int itemId;
    std::string_view itemName;  // built-in Thai name
    int heart;
    int jump;
    int shield;
    int damage;
    int bullet;
    int speed;     // may be negative
    int critical;  // percent points
    int dodge;     // percent points
    int sellPrice;  // credit
    int level;      // rarity: 0 Common, 2 Rare, 3 Epic
};

class ItemTable {
public:
    ItemTable() = delete;

    static constexpr std::size_t kItemCount = 43;

    // In id order.
    static const std::array<ItemRow, kItemCount>& Rows();
    static const ItemRow* Find(int itemId);
    // The bag list an id belongs to by its hundreds digit: "hat", "top",
    // "bottom", "shoes", "wing", "gun"; empty for any other digit.
    static std::string_view BagCategory(int itemId);
};

}  // namespace game
