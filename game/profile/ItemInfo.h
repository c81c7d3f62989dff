#pragma once
// One wearable item of the catalog: its built-in name, the eight stats it adds
// to the runner while worn, the credit it sells for and its rarity. Records
// belong to the catalog (ItemData); callers read them and never change them.
#include <string>

namespace game {

class ItemInfo {
public:
    int itemId = 0;  // hundreds digit: 1 hat, 2 shirt, 3 trousers, 4 shoes, 5 wings, 6 gun
    std::string itemName;  // built-in Thai name, shown when the string table has none
    int heart = 0;
    int jump = 0;
    int shield = 0;
    int damage = 0;
    int bullet = 0;
    int speed = 0;      // may be negative
    int critical = 0;   // percent points
    int dodge = 0;      // percent points
    int sellPrice = 0;  // credit
    int level = 0;      // rarity: 3 Epic, 2 Rare, anything else Common

    // The "ItemNames" text under "item.<id>.name" in the current language
    // (with the tables' fallback); itemName when that text is missing or empty.
    std::string GetLocalizeName() const;
    // One-line stat summary for logs.
    std::string ToString() const;
};

}  // namespace game
