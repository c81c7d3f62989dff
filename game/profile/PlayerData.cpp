/*
 * Holds the player's profile, fills it from a JSON document and passes the values on to the rest
 * of the game. SetPlayerData works through the document in a fixed order, writing fields as it
 * goes. The helpers throw LoadStop on a missing or badly typed key, and one catch at the end turns
 * that into a log line, so steps before the stop keep their effect and later ones do not run.
 * Awake registers the load as an operation and the fields as a state section; the instance that
 * registered them takes both away in OnDestroy.
 */
#include "game/progress/PointInfo.h"
#include "game/ui/UIManager.h"
#include "game/profile/PlayerData.h"

#include <algorithm>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/World.h"
#include "game/online/JsonHelper.h"
#include "game/online/OnlineManager.h"
#include "game/outfit/BagSwitcher.h"
#include "game/run/PlayerInfo.h"
#include "game/run/RefHolder.h"
#include "game/ui/SkillPanelManager.h"
#include "game/track/LevelControls.h"
#include "game/ui/UIManager.h"

namespace game {

engine::SingleInstance<PlayerData> PlayerData::instance_;

namespace {

using Json = PlayerData::Json;

// The load ends at the first key that is missing or of the wrong kind.
struct LoadStop : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns a reference into the document, so the document must outlive its use. A key whose value
// is null counts as present and fails later, at the check of its kind.
const Json& Need(const Json& map, const char* key) {
    auto it = map.find(key);
    if (it == map.end()) throw LoadStop(std::string("the document has no \"") + key + "\"");
    return *it;
}

// Being marked noreturn lets ToInt32 end with this call and no return value.
[[noreturn]] void WrongKind(const char* key, const Json& value, const char* kind) {
    throw LoadStop(std::string("\"") + key + "\" is " + JsonHelper::Shown(value) + ", not " + kind);
}

std::string NeedText(const Json& map, const char* key) {
    const Json& v = Need(map, key);
    if (!v.is_string()) WrongKind(key, v, "a text");
    return v.get<std::string>();
}

// A 32-bit whole number: integers as they are, fractions rounded with halves
// to even, number texts parsed (the conversion the document's numbers get).
int ToInt32(const char* key, const Json& v) {
    // A failed conversion is swallowed here so that it reaches WrongKind below, which reports the
    // key and the value in the same form as the other errors. Truth values, nulls, lists and maps
    // go there directly.
    try {
        if (v.is_number() || v.is_string()) return JsonHelper::ReadInteger(v, key);
    } catch (const MalformedReply&) {
    }
    WrongKind(key, v, "a 32-bit whole number");
}

int NeedInt(const Json& map, const char* key) { return ToInt32(key, Need(map, key)); }

// The result is null only for an absent key. A key holding a JSON null gives a valid pointer, so
// "skills": null is not treated as absent: it fails the map check and stops the load.
const Json* Optional(const Json& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// "credit": any value whose text form is a 32-bit whole number; else 0.
int CreditOf(const Json* v) {
    // Unlike ToInt32 this does not stop the load over a value of the wrong kind: the text "250"
    // gives 250, while a truth value or a list gives 0.
    if (!v) return 0;
    std::string text;
    if (v->is_string()) text = v->get<std::string>();
    else if (v->is_number_integer()) text = v->dump();
    else if (v->is_number_float()) text = engine::Format::Shortest(v->get<double>());
    else return 0;
    return JsonHelper::ParseInt32(text).value_or(0);
}

std::vector<int> IdList(const char* key, const Json& v) {
    if (!v.is_array()) WrongKind(key, v, "a list of item ids");
    // The list is built apart from the profile, so a bad id throws before the caller's assignment
    // and the old list of that category stays whole.
    std::vector<int> ids;
    ids.reserve(v.size());
    for (const Json& id : v) ids.push_back(ToInt32(key, id));
    return ids;
}

}  // namespace

// Gives the member list itself, so writing through the pointer changes the bag. Any name other
// than these six, compared exactly, gives null, which callers with a free choice of name must
// check.
std::vector<int>* PlayerData::BagList(std::string_view category) {
    if (category == "hat") return &hat;
    if (category == "top") return &top;
    if (category == "bottom") return &bottom;
    if (category == "shoes") return &shoes;
    if (category == "wing") return &wing;
    if (category == "gun") return &gun;
    return nullptr;
}

void PlayerData::SetPlayerData(const Json& document) {
    // A document that is not a map is turned away before a single field is touched, unlike an
    // error inside the map, which ends the load part-way.
    if (!document.is_object()) {
        engine::Log::Error("Player document is not a map; the profile is left as it was: " + JsonHelper::Shown(document));
        return;
    }
    try {
        // 1. Identity, balances and the best distance, which sets the run's checkpoint offset.
        username = NeedText(document, "username");
        coin = NeedInt(document, "coin");
        life = NeedInt(document, "life");
        rank = NeedText(document, "rank");
        const Json& best = Need(document, "highestDistance");
        if (!best.is_number()) WrongKind("highestDistance", best, "a number");
        maxDistance = best.get<float>();
        // Rounded from the double, not from the float kept in maxDistance, so that large distances
        // do not lose digits first. A best of 1234.6 gives the offset 1235; a value outside the
        // 32-bit range stops the load.
        const auto offset = JsonHelper::RoundToInt32(best.get<double>());
        if (!offset) WrongKind("highestDistance", best, "a distance in the 32-bit range");
        if (PointInfo* points = PointInfo::Instance()) points->innitPoint(*offset);
        // 2.
        maxHeart = NeedInt(document, "maxLife");
        level = NeedInt(document, "level");
        // 3.
        credit = CreditOf(Optional(document, "credit"));
        // 4. Each skill field is written the moment it has been read.
        if (const Json* skills = Optional(document, "skills")) {
            // A document without "skills" keeps the earlier skill values. Inside the map, a
            // missing "canPlusAmount" becomes false and a missing "heart" becomes 1, while the
            // other six numbers are required.
            if (!skills->is_object()) WrongKind("skills", *skills, "a map");
            const Json* plus = Optional(*skills, "canPlusAmount");
            if (plus && !plus->is_boolean()) WrongKind("canPlusAmount", *plus, "a truth value");
            canPlusAmount = plus ? plus->get<bool>() : false;
            skill_wings = NeedInt(*skills, "wings");
            skill_star = NeedInt(*skills, "star");
            skill_tnt = NeedInt(*skills, "tnt");
            const Json* heart = Optional(*skills, "heart");
            skill_heart = heart ? ToInt32("heart", *heart) : 1;
            wingsAmount = NeedInt(*skills, "wingsAmount");
            starAmount = NeedInt(*skills, "starAmount");
            tntAmount = NeedInt(*skills, "tntAmount");
            heartAmount = NeedInt(*skills, "heartAmount");
        }
        // 5. The bag, then the outfit put on again and the stats recomputed.
        if (const Json* bag = Optional(document, "bag")) {
            if (!bag->is_object()) WrongKind("bag", *bag, "a map");
            // BagList knows these six names, so its result can be used without a null check; a new
            // name here needs a matching case there. A category missing from the document keeps
            // its earlier list.
            for (const char* category : {"hat", "top", "bottom", "shoes", "wing", "gun"})
                if (const Json* list = Optional(*bag, category)) *BagList(category) = IdList(category, *list);
            // The lists above must be in place before the outfit and the stats are refreshed, or
            // those calls would run against the earlier bag. Without a "bag" key none of these
            // refreshes happens.
            BagSwitcher* outfit = BagSwitcher::Instance();
            if (outfit) outfit->LoadEquippedClothes();
            if (RefHolder* context = RefHolder::Instance()) {
                context->handleCharactersSkills();
                context->handleClothStat();
            }
            if (outfit) outfit->ShowStatusInBag();
        }
        // 6.
        if (RefHolder* context = RefHolder::Instance(); context && context->skillPanelManager)
            context->skillPanelManager->LoadAvailableButton();
        // 7.
        engine::Log::Info("🧪 Skills Loaded:\nwings: " + std::to_string(skill_wings) +
                          "\nstar: " + std::to_string(skill_star) + "\ntnt: " + std::to_string(skill_tnt) +
                          "\nwingsAmount: " + std::to_string(wingsAmount) + "\nstarAmount: " +
                          std::to_string(starAmount) + "\ntntAmount: " + std::to_string(tntAmount));
        // 8.
        if (const Json* characters = Optional(document, "characters")) {
            if (!characters->is_object()) WrongKind("characters", *characters, "a map");
            // Collected in a local list first, so a value that is not a truth value stops the load
            // before CharacterAvailable is replaced. For {"A": true, "B": false} the list becomes
            // just "A".
            std::vector<std::string> unlocked;
            for (auto it = characters->begin(); it != characters->end(); ++it) {
                if (!it.value().is_boolean()) WrongKind("characters", it.value(), "a truth value");
                if (it.value().get<bool>()) unlocked.push_back(it.key());
            }
            CharacterAvailable = std::move(unlocked);
            std::string joined;
            for (const auto& id : CharacterAvailable) joined += (joined.empty() ? "" : ", ") + id;
            engine::Log::Info("ปลดล็อกตัวละคร: " + joined);
        }
        // 9. The hero is always available (appended at every load).
        CharacterAvailable.push_back("Tovik");
        if (PlayerInfo* info = PlayerInfo::Instance()) {
            // The search comes after "Tovik" has been appended, so it fails only for another
            // character that is not unlocked. The choice then falls back to "Tovik", and the model
            // is changed too when there is a run context.
            if (std::find(CharacterAvailable.begin(), CharacterAvailable.end(), info->currentCharacter) ==
                CharacterAvailable.end()) {
                info->currentCharacter = "Tovik";
                if (RefHolder* context = RefHolder::Instance()) context->ChangeModel("Tovik");
            }
        }
        // 10.
        AutoUpdateText();
        // 11. The level start; a grade outside the grade map fails only this step.
        if (LevelControls* levels = LevelControls::Instance()) {
            // A refused grade is reported by the return value and not by an exception, so the
            // ranking request below still goes out.
            if (!levels->SetCurrentRank(rank))
                engine::Log::Error("❌ Error setting rank: the grade '" + rank + "' is not in the grade map");
        } else {
            engine::Log::Error("❌ Error setting rank: no level controls in the scene");
        }
        // 12. The overall rank arrives later.
        if (OnlineManager* online = OnlineManager::Instance()) {
            // The reply may come after this object has been destroyed, so the callback holds a Ref
            // and tests it instead of capturing a bare pointer.
            engine::Ref<PlayerData> self(this);
            online->CallGetMyRank([self](bool success, int overall) {
                if (!self) return;
                if (success) {
                    self->rankingOverall = overall;
                    if (UIManager* shell = UIManager::Instance()) shell->UpdateRankingOverall(overall);
                } else {
                    engine::Log::Warning("⚠️ ไม่สามารถโหลดอันดับได้");
                    // A failed request clears the place from any earlier load to 0.
                    self->rankingOverall = 0;
                }
            });
        }
    } catch (const std::exception& e) {
        // Catching std::exception covers LoadStop as well as errors from the JSON library or the
        // calls made on the way. Nothing reaches the caller, so the operation reports success even
        // for a load that stopped. A stop before step 10 also skips the text update, the level
        // start and the ranking request.
        engine::Log::Info(std::string("Player data load stopped: ") + e.what());
    }
}

void PlayerData::ClearProfile() {
    // Set to an empty list and not to no list, so the state section shows an empty array instead
    // of null.
    leaderboardEntries = std::vector<LeaderboardEntry>{};
    username.clear();
    coin = life = rankingOverall = maxHeart = 0;
    rank.clear();
    maxDistance = highestScoreGlobal = 0.f;
    skill_wings = skill_star = skill_tnt = skill_heart = 0;
    canPlusAmount = false;
    wingsAmount = starAmount = tntAmount = heartAmount = 0;
    level = credit = 0;
    CharacterAvailable.clear();
    for (auto* list : {&hat, &top, &bottom, &shoes, &wing, &gun}) list->clear();
    // This one goes back to 1, where the other numbers go to 0.
    rankMultipler = 1;
}

void PlayerData::AutoUpdateText() {
    // Sends the current fields as they are. During a load rankingOverall is still the earlier
    // value here; the ranking reply updates it separately.
    if (UIManager* shell = UIManager::Instance())
        shell->UpdateText(life, coin, rank, username, maxDistance, maxHeart, rankingOverall);
}

void PlayerData::Awake() {
    // A component that loses the claim stops here, so it is neither kept across scene loads nor
    // registered, and the first profile stays in charge.
    if (!instance_.Claim(*this)) return;
    engine::DontDestroyOnLoad(&gameObject());
    registered_ = true;
    engine::Ref<PlayerData> self(this);
    using engine::Operations;
    Operations::Register("PlayerData.SetPlayerData", [self](const Operations::Json& args, std::string* err) {
        if (!engine::ArgCount(args, 1, err)) return false;
        auto document = engine::ArgObject(args, 0, err);
        if (!document) return false;
        // The arguments are checked first, then the Ref, since the operation could be called when
        // the object is gone.
        if (!self) {
            if (err) *err = "PlayerData.SetPlayerData: no player data";
            return false;
        }
        self->SetPlayerData(*document);
        return true;
    });
    // The section reads the fields afresh on each call and gives an empty map once the object is
    // gone.
    Operations::RegisterSection("playerData", [self]() -> Operations::Json {
        if (!self) return Operations::Json::object();
        const PlayerData& p = *self;
        // Null means that no leaderboard has been set, while an empty array means one with no
        // rows.
        Json board = nullptr;
        if (p.leaderboardEntries) {
            board = Json::array();
            for (const auto& e : *p.leaderboardEntries)
                board.push_back({{"rank", e.rank}, {"Username", e.Username}, {"level", e.level},
                                 {"HighestDistance", e.HighestDistance}, {"character", e.character},
                                 {"clothItemIds", e.clothItemIds}});
        }
        // The keys follow the member names letter for letter, "rankMultipler" included; a reader
        // of the section finds the values by these spellings.
        return {{"username", p.username},
                {"coin", p.coin},
                {"life", p.life},
                {"rank", p.rank},
                {"rankingOverall", p.rankingOverall},
                {"maxDistance", p.maxDistance},
                {"maxHeart", p.maxHeart},
                {"skill_wings", p.skill_wings},
                {"skill_star", p.skill_star},
                {"skill_tnt", p.skill_tnt},
                {"skill_heart", p.skill_heart},
                {"canPlusAmount", p.canPlusAmount},
                {"highestScoreGlobal", p.highestScoreGlobal},
                {"wingsAmount", p.wingsAmount},
                {"starAmount", p.starAmount},
                {"tntAmount", p.tntAmount},
                {"heartAmount", p.heartAmount},
                {"level", p.level},
                {"credit", p.credit},
                {"CharacterAvailable", p.CharacterAvailable},
                {"hat", p.hat},
                {"top", p.top},
                {"bottom", p.bottom},
                {"shoes", p.shoes},
                {"wing", p.wing},
                {"gun", p.gun},
                {"rankMultipler", p.rankMultipler},
                {"leaderboardEntries", board}};
    });
}

void PlayerData::OnDestroy() {
    // Without this test, destroying a rejected duplicate would remove the operation and the
    // section of the live profile.
    if (!registered_) return;
    registered_ = false;
    engine::Operations::Unregister("PlayerData.SetPlayerData");
    engine::Operations::UnregisterSection("playerData");
    instance_.Release(*this);
}

}  // namespace game
