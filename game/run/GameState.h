#pragma once
// The six states the whole game moves through; GameManager holds the current one.
#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

enum class GameState : std::int32_t {
    Login = 0,
    MainMenu = 1,
    Playing = 2,
    GameOver = 3,
    Winning = 4,
    Paused = 5,
};

inline constexpr int kGameStateCount = 6;

constexpr std::string_view GameStateName(GameState s) {
    switch (s) {
        case GameState::Login: return "Login";
        case GameState::MainMenu: return "MainMenu";
        case GameState::Playing: return "Playing";
        case GameState::GameOver: return "GameOver";
        case GameState::Winning: return "Winning";
        case GameState::Paused: return "Paused";
    }
    return "Unknown";
}

// By name ("Playing") or by value ("2"); nullopt for anything else.
inline std::optional<GameState> ParseGameState(std::string_view text) {
    for (int i = 0; i < kGameStateCount; ++i) {
        auto s = static_cast<GameState>(i);
        if (text == GameStateName(s)) return s;
    }
    if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + kGameStateCount)
        return static_cast<GameState>(text[0] - '0');
    return std::nullopt;
}

}  // namespace game
