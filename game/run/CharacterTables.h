#pragma once
// Per-character constants of the six runners: base run statistics, the model's
// scale and the height the root stands at in the menu. Keyed by character id.
#include <array>
#include <optional>
#include <string_view>

namespace game {

struct CharacterBaseStats {
    std::string_view id;
    int lives;
    float speed;  // units per second
    float jump;
    int bullets;
    int damage;
    float critical;  // percent
    float dodge;     // percent
    int shieldDuration;  // seconds
};

class CharacterTables {
public:
    CharacterTables() = delete;

    static constexpr std::string_view kDefaultCharacter = "Tovik";
    static constexpr int kRunX2Duration = 3;  // seconds, the same for everyone

    // In the order the ids are compared.
    static const std::array<CharacterBaseStats, 6>& BaseStats();
    static const CharacterBaseStats* FindBaseStats(std::string_view id);
    // Any id without its own factor gets 1.25.
    static float ModelScale(std::string_view id);
    // World y of the player root in the menu; nullopt for an unknown id.
    static std::optional<float> MenuHeight(std::string_view id);
};

}  // namespace game
