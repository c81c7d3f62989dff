/*
 * Keeps the prices in one static array and answers both queries by scanning it for an exact,
 * case-sensitive id.
 */
#include "game/tables/CharacterPriceTable.h"

namespace game {

const std::array<CharacterPrice, 6>& CharacterPriceTable::Rows() {
    static const std::array<CharacterPrice, 6> rows{{
        {"Tovik", 100},
        {"Dovrin", 1'000'000},
        {"Gulvane", 100'000},
        {"Feblo", 50'000},
        {"Okkado", 500'000},
        {"Zinnet", 100'000},
    }};
    return rows;
}

bool CharacterPriceTable::IsCharacter(std::string_view id) {
    for (const auto& row : Rows())
        if (row.id == id) return true;
    return false;
}

int CharacterPriceTable::PriceOf(std::string_view id) {
    for (const auto& row : Rows())
        if (row.id == id) return row.price;
    // An unmatched id gets the prohibitive price, not zero, so it can't pass for free.
    return kUnknownPrice;
}

}  // namespace game
