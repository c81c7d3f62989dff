#pragma once
// Coin prices of the six characters, in roster order; shared by the roster and
// the local services' "buyCharacter".
#include <array>
#include <string_view>

namespace game {

struct CharacterPrice {
    std::string_view id;
    int price;  // coins
};

class CharacterPriceTable {
public:
    CharacterPriceTable() = delete;

    // The price of an id that is not a character: no balance reaches it.
    static constexpr int kUnknownPrice = 9'999'999;

    static const std::array<CharacterPrice, 6>& Rows();
    static bool IsCharacter(std::string_view id);
    static int PriceOf(std::string_view id);
};

}  // namespace game
