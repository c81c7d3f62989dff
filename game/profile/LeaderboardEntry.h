#pragma once
// One row of the global leaderboard as the leaderboard reader fills it.
#include <string>
#include <vector>

namespace game {

struct LeaderboardEntry {
    int rank = 0;  // set by the leaderboard list when it shows the rows
    std::string Username;
    int level = 0;
    int HighestDistance = 0;
    std::string character;
    std::vector<int> clothItemIds;
};

}  // namespace game
