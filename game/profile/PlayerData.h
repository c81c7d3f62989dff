#pragma once
// The client's copy of the signed-in player's profile: balances, lives, grade,
// best distance, level, skills, bag and unlocked characters, plus the overall
// rank and the leaderboard's best distance. SetPlayerData fills it from the
// player document at every entry into the main menu; between reads the
// server's replies adjust single fields. Never written back: the server is
// the authority. One per application, kept across scene reloads; a copy in a
// later scene destroys its own object. Fields carry no change notification:
// whoever writes one refreshes the screens it affects.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"
#include "game/profile/LeaderboardEntry.h"

namespace game {

class PlayerData : public engine::Component {
public:
    using Json = nlohmann::ordered_json;

    static PlayerData* Instance() { return instance_.get(); }

    // None once the leaderboard reader has given up.
    std::optional<std::vector<LeaderboardEntry>> leaderboardEntries = std::vector<LeaderboardEntry>{};
    std::string username;
    int coin = 0;
    int life = 0;
    std::string rank;  // grade "E" ... "SSS"
    int rankingOverall = 0;  // 0 when the rank query failed
    float maxDistance = 0.f;
    int maxHeart = 0;
    int skill_wings = 0;
    int skill_star = 0;
    int skill_tnt = 0;
    int skill_heart = 0;
    bool canPlusAmount = false;
    float highestScoreGlobal = 0.f;
    int wingsAmount = 0;
    int starAmount = 0;
    int tntAmount = 0;
    int heartAmount = 0;
    int level = 0;
    int credit = 0;
    std::vector<std::string> CharacterAvailable;
    std::map<std::string, int> multiplerDict{{"E", 1}, {"D", 2}, {"C", 3}, {"B", 4},
                                             {"A", 5}, {"S", 6}, {"SS", 7}, {"SSS", 8}};
    std::vector<int> hat, top, bottom, shoes, wing, gun;
    int rankMultipler = 1;

    // Fills the profile from a player document, step by step; a missing or
    // mistyped key ends the load there (fields already written keep their new
    // values), logged at information level. A document that is not a map is
    // refused whole with an error and changes nothing.
    void SetPlayerData(const Json& document);
    // Hands the profile texts to the UI shell.
    void AutoUpdateText();
    // Back to the values of a fresh profile (sign-out): the next account
    // starts from nothing of the last one.
    void ClearProfile();

    // The bag list a category key names ("hat", "top", ...); null for another key.
    std::vector<int>* BagList(std::string_view category);

    void Awake() override;
    void OnDestroy() override;

private:
    static engine::SingleInstance<PlayerData> instance_;
    bool registered_ = false;
};

}  // namespace game
