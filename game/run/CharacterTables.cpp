/*
 * Holds the per-character numbers as one fixed table and two chains of comparisons, all matched by
 * exact, case-sensitive id. An unknown id gets nullptr from FindBaseStats and nullopt from
 * MenuHeight, which callers must check, but a usable default from ModelScale.
 */
#include "game/run/CharacterTables.h"

namespace game {

const std::array<CharacterBaseStats, 6>& CharacterTables::BaseStats() {
    static const std::array<CharacterBaseStats, 6> table{{
        {"Tovik", 6, 18.f, 4.5f, 110, 2, 15.f, 15.f, 6},
        {"Dovrin", 7, 25.f, 4.5f, 120, 3, 25.f, 15.f, 6},
        {"Gulvane", 6, 23.f, 4.5f, 110, 2, 10.f, 20.f, 6},
        {"Feblo", 6, 25.f, 5.5f, 110, 2, 20.f, 15.f, 6},
        {"Okkado", 10, 20.f, 3.5f, 80, 2, 10.f, 10.f, 7},
        {"Zinnet", 5, 20.f, 6.5f, 120, 1, 0.f, 30.f, 5},
    }};
    return table;
}

const CharacterBaseStats* CharacterTables::FindBaseStats(std::string_view id) {
    for (const auto& row : BaseStats())
        if (row.id == id) return &row;
    return nullptr;
}

float CharacterTables::ModelScale(std::string_view id) {
    if (id == "Gulvane") return 0.9f;
    if (id == "Okkado") return 1.4f;
    if (id == "Feblo") return 1.1f;
    // Tovik and Zinnet take this value too.
    return 1.25f;
}

std::optional<float> CharacterTables::MenuHeight(std::string_view id) {
    if (id == "Tovik") return 1.2f;
    if (id == "Dovrin") return 0.77f;
    if (id == "Gulvane") return 1.2f;
    if (id == "Feblo") return 0.681f;
    if (id == "Okkado") return 0.77f;
    if (id == "Zinnet") return 1.03f;
    return std::nullopt;
}

}  // namespace game
