/*
 * Runs the game's server functions against player documents in the store. Call() finds the
 * function by name in a table, checks region, payload shape and account, then runs its handler
 * inside one transaction that commits only if the reply says so. A handler that changes a profile
 * loads the player document, checks its rules, edits the document in memory and saves it whole.
 * Handlers that change what the leaderboard shows also update a row per player, which may set a
 * shared stale flag; the leaderboard document is then rebuilt from the rows before the outermost
 * commit. Client input is read strictly, while stored fields are read leniently with fallbacks.
 */
#include "server/GameFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace server {

using engine::FunctionErrorCode;
using engine::Json;

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
// A new profile gets one empty list for each of these; BagList adds a list that an older document
// lacks.
constexpr const char* kBagLists[] = {"hat", "top", "bottom", "shoes", "wing", "gun"};
// A skill in a payload must match one of these exactly. Its level is stored under the name itself
// and its stock under the name plus "Amount", such as "tnt" and "tntAmount".
constexpr const char* kSkills[] = {"wings", "star", "tnt", "heart"};

// The test goes by the JSON number type, so 3 passes but 3.0, which is parsed as a float, does
// not.
bool IsInt32(const Json& v) {
    if (v.is_number_integer()) {
        auto x = v.get<long long>();
        return x >= std::numeric_limits<int>::min() && x <= kIntMax;
    }
    if (v.is_number_unsigned()) return v.get<unsigned long long>() <= static_cast<unsigned long long>(kIntMax);
    return false;
}

// A payload integer: present, whole and within 32 bits (no texts, no fractions).
bool PayloadInt(const Json& p, const char* key, int& out) {
    // `out` is written only on success, so a caller's initial value survives a missing or refused
    // field.
    auto it = p.find(key);
    if (it == p.end() || !IsInt32(*it)) return false;
    out = it->get<int>();
    return true;
}

// Unlike PayloadInt, this never refuses: a missing or non-numeric field gives the fallback, so a
// profile without the field still works. A fraction is rounded to the nearest whole number, 2.6 to
// 3.
int StoredInt(const Json& obj, const char* key, int fallback = 0) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (IsInt32(*it)) return it->get<int>();
    if (it->is_number_float() && std::isfinite(it->get<double>())) return static_cast<int>(std::nearbyint(it->get<double>()));
    return fallback;
}

// Keeps the fraction, which the best distance needs, and gives 0 for a field that is missing or
// not a number.
double StoredNumber(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_number() ? it->get<double>() : 0.0;
}

bool IsSkill(const std::string& key) {
    return std::find(std::begin(kSkills), std::end(kSkills), key) != std::end(kSkills);
}

// Leading and trailing blanks (ASCII white space and the no-break space) go.
std::string TrimName(const std::string& s) {
    // The no-break space is two bytes in UTF-8, C2 A0, so the test also reports how many bytes to
    // skip. The bound on i + 1 keeps a lone C2 at the end from reading past the text.
    auto blankAt = [&](size_t i, size_t& len) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
            len = 1;
            return true;
        }
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) {
            len = 2;
            return true;
        }
        return false;
    };
    size_t a = 0, len = 0;
    while (a < s.size() && blankAt(a, len)) a += len;
    size_t b = s.size();
    // Works backwards and stops at `a`, so a name made only of blanks ends up empty instead of
    // running past the front. The two-byte blank is recognised by its last byte first and needs at
    // least two bytes left.
    while (b > a) {
        if (std::isspace(static_cast<unsigned char>(s[b - 1]))) {
            --b;
        } else if (b - a >= 2 && static_cast<unsigned char>(s[b - 2]) == 0xC2 &&
                   static_cast<unsigned char>(s[b - 1]) == 0xA0) {
            b -= 2;
        } else {
            break;
        }
    }
    return s.substr(a, b - a);
}

// Valid UTF-8 without control characters; the number of code points.
std::optional<int> CountCodePoints(const std::string& s) {
    int count = 0;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length of the sequence; a stray continuation
        // byte or an impossible lead byte gives 0 and is refused. A sequence cut off by the end of
        // the text is refused as well.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return std::nullopt;
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For C3 A9 that leaves 3, and (3 << 6) | 0x29 gives 0xE9, one code point
        // from two bytes.
        unsigned cp = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) return std::nullopt;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses overlong forms, surrogates and values above 0x10FFFF. Without the overlong test
        // C0 80 would decode to 0, and one character could be spelled in several ways, which would
        // get round the comparison of names byte by byte.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        // Covers both control ranges, below 0x20 and from 0x7F to 0x9F. A tab or line break inside
        // a name is refused here, since TrimName removes only those at the ends.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return std::nullopt;
        ++count;
        i += len;
    }
    return count;
}

// Names are unique without regard to ASCII letter case.
std::string NameKey(const std::string& name) {
    // Only A to Z are folded, so "Anna" and "ANNA" share a key while letters outside ASCII keep
    // their case. Lookups and inserts must both go through this key, or the same name could be
    // taken twice.
    std::string k = name;
    for (auto& ch : k)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return k;
}

// The number is left out when no key is given, as SendItem does; the other shop functions name the
// field they report.
Json ShopReply(bool success, const std::string& message, const char* numberKey = nullptr, int number = 0) {
    Json j = Json::object();
    j["success"] = success;
    j["message"] = message;
    if (numberKey) j[numberKey] = number;
    return j;
}

// Returns a reference into `doc`, so edits to the list land in the document and are stored by the
// next SavePlayer. A missing or wrongly typed bag or list is replaced by an empty one, in memory
// only until then.
Json& BagList(Json& doc, const std::string& category) {
    Json& bag = doc["bag"];
    if (!bag.is_object()) bag = Json::object();
    Json& list = bag[category];
    if (!list.is_array()) list = Json::array();
    return list;
}

// A bag list holds one entry per copy, so three copies of an item are three equal numbers; entries
// that are not 32-bit integers are skipped.
int CountCopies(const Json& list, int itemId) {
    int n = 0;
    for (const auto& e : list)
        if (IsInt32(e) && e.get<int>() == itemId) ++n;
    return n;
}

// Removes the last copy of an item; false when there is none.
bool RemoveOneCopy(Json& list, int itemId) {
    // The decrement sits in the condition because the index is unsigned: the loop still visits
    // index 0 and ends without wrapping, also for an empty list.
    for (size_t i = list.size(); i-- > 0;)
        if (IsInt32(list[i]) && list[i].get<int>() == itemId) {
            list.erase(i);
            return true;
        }
    return false;
}

}  // namespace

GameFunctions::GameFunctions(LocalStore& store, const ServerTables& tables, FunctionOptions options)
    : store_(store), tables_(tables), options_(std::move(options)) {
    // The statements can run at each start because they create only what is absent. `name_key` as
    // primary key keeps a name with one player, and UNIQUE on `uid` keeps an account to one name.
    // `leaderboard_order` matches the sort used for the board and its cutoff, `leaderboard_seq`
    // serves the search for the highest `seq`, and the key of `applied_runs` admits a run once per
    // account.
    store_.db().Exec(
        "CREATE TABLE IF NOT EXISTS player_names (name_key TEXT PRIMARY KEY, uid TEXT NOT NULL UNIQUE);"
        "CREATE TABLE IF NOT EXISTS leaderboard_rows ("
        " uid TEXT PRIMARY KEY, row TEXT NOT NULL, highest REAL NOT NULL, seq INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS leaderboard_order ON leaderboard_rows(highest DESC, seq);"
        "CREATE INDEX IF NOT EXISTS leaderboard_seq ON leaderboard_rows(seq);"
        "CREATE TABLE IF NOT EXISTS applied_runs (uid TEXT NOT NULL, started TEXT NOT NULL,"
        " applied INTEGER NOT NULL DEFAULT (strftime('%s','now')), PRIMARY KEY (uid, started));");
    // The flags after each handler are, in order, game region, needs an account, and reads only.
    // The last defaults to false, so a new entry gets a write transaction unless it says
    // otherwise; only a handler that stores nothing may set it.
    functions_ = {
        {"createPlayerData", {&GameFunctions::CreatePlayerData, true, true}},
        {"getMyRank", {&GameFunctions::GetMyRank, true, true, true}},
        {"verifyRun_test", {&GameFunctions::VerifyRun, true, true}},
        {"creditHandle", {&GameFunctions::CreditHandle, true, true}},
        {"upgradeSkill", {&GameFunctions::UpgradeSkill, true, true}},
        {"buyCharacter", {&GameFunctions::BuyCharacter, true, true}},
        {"buyItem", {&GameFunctions::BuyItem, true, true}},
        {"sellItem", {&GameFunctions::SellItem, true, true}},
        {"sendItem", {&GameFunctions::SendItem, true, true}},
        {"play", {&GameFunctions::Play, true, true, true}},
        {"sayHello", {&GameFunctions::SayHello, false, false, true}},
    };
}

// An unknown item costs 0 even if an override exists for it. Otherwise the override wins, and
// without one a sell price of 150 with factor 2 gives 300. The product is taken in 64 bits and
// capped, so a large factor cannot wrap.
int GameFunctions::BuyPrice(int itemId) const {
    auto sell = tables_.ItemSellPrice(itemId);
    if (!sell) return 0;
    auto it = options_.buyPrices.find(itemId);
    if (it != options_.buyPrices.end()) return it->second;
    return static_cast<int>(std::min<long long>(kIntMax, static_cast<long long>(*sell) * options_.buyPriceFactor));
}

// An unknown name answers false, so a caller choosing a connection treats it like a function that
// writes.
bool GameFunctions::ReadsOnly(const std::string& name) const {
    auto it = functions_.find(name);
    return it != functions_.end() && it->second.readsOnly;
}

FunctionReply GameFunctions::Call(const std::string& region, const std::string& name,
                                  const std::optional<std::string>& uid, const std::optional<Json>& payload) {
    auto it = functions_.find(name);
    // A known function called in the wrong region gets the same NotFound as an unknown one.
    const std::string wanted = it == functions_.end() ? "" : it->second.gameRegion ? kGameRegion : "us-central1";
    if (it == functions_.end() || region != wanted)
        return FunctionReply::Error(FunctionErrorCode::NotFound, "Function " + name + " not found in " + region + ".");
    // An absent payload and a JSON null both count as an empty map; texts, numbers and lists are
    // refused before any transaction opens.
    if (payload && !payload->is_null() && !payload->is_object())
        return FunctionReply::Error(FunctionErrorCode::InvalidArgument, "The payload must be a map.");
    if (it->second.needsAccount && !uid)
        return FunctionReply::Error(FunctionErrorCode::Unauthenticated,
                                    "The function must be called while authenticated.");
    // Handlers can then search the payload without testing for its presence. `empty` must stay
    // alive as long as `p`, which may refer to it.
    const Json empty = Json::object();
    const Json& p = payload && payload->is_object() ? *payload : empty;
    // Inside a transaction opened by the caller, the caller writes the
    // leaderboard document before its own commit.
    const bool outermost = !store_.db().InTransaction();
    try {
        // Leaving the block without Commit() rolls back, which is how both a NoChange or Error
        // reply and an exception discard what the handler wrote.
        Database::Transaction tx(store_.db(), !it->second.readsOnly);
        FunctionReply reply = (this->*(it->second.handler))(uid.value_or(""), p);
        if (reply.commit) {
            // The rebuild comes before the commit so that rows and document become visible
            // together; if it throws, the player's change is rolled back with it. In a nested call
            // the flag stays set for whoever opened the outer transaction.
            if (outermost && !it->second.readsOnly) WriteLeaderboardIfStale();
            tx.Commit();
        } else if (outermost) {
            boardStale_ = false;  // rolled back whole: the stored document matches the stored rows
        }
        return reply;
    } catch (const std::exception& e) {
        // The transaction rolled back: the store is as before the call.
        if (outermost) boardStale_ = false;
        // The exception text goes only to the log; the client gets a fixed message.
        engine::Log::Error(std::string("Server function ") + name + " failed: " + e.what());
        return FunctionReply::Error(FunctionErrorCode::Internal, "INTERNAL");
    }
}

std::optional<Json> GameFunctions::LoadPlayer(const std::string& uid) { return store_.GetDocument("players", uid); }

void GameFunctions::SavePlayer(const std::string& uid, const Json& doc) { store_.PutDocument("players", uid, doc); }

std::optional<std::string> GameFunctions::FindPlayerByName(const std::string& name) {
    // The name is folded here, so callers pass it as typed but already trimmed. The account id is
    // copied out before the statement is reset.
    auto& s = store_.db().Prepare("SELECT uid FROM player_names WHERE name_key = ?").Bind(1, NameKey(name));
    std::optional<std::string> uid;
    if (s.Step()) uid = s.Text(0);
    s.Reset();
    return uid;
}

void GameFunctions::UpdateLeaderboard(const std::string& uid, const Json& doc, const Json* character,
                                      const Json* clothItemIds) {
    Database& db = store_.db();
    // The last row the document holds, by (best distance descending, seq);
    // none while there are fewer rows than the document holds.
    auto cutoff = [&]() -> std::optional<std::pair<long long, long long>> {
        // With 100 board rows the offset is 99, so this reads the 100th row. With fewer rows
        // stored there is no result, and every row counts as shown.
        auto& s = db.Prepare("SELECT highest, seq FROM leaderboard_rows ORDER BY highest DESC, seq LIMIT 1 OFFSET ?");
        s.Bind(1, static_cast<long long>(std::max(0, options_.leaderboardRows - 1)));
        std::optional<std::pair<long long, long long>> c;
        if (s.Step()) c = std::make_pair(s.Int(0), s.Int(1));
        s.Reset();
        return c;
    };
    // Applies the board's own sort order to one row. With the cutoff at distance 500 and seq 40, a
    // row at 500 with seq 12 is shown and one at 500 with seq 41 is not.
    auto shown = [](long long highest, long long seq, const std::optional<std::pair<long long, long long>>& c) {
        return !c || highest > c->first || (highest == c->first && seq <= c->second);
    };

    Json row = Json::object();
    auto& old = db.Prepare("SELECT row, seq, highest FROM leaderboard_rows WHERE uid = ?").Bind(1, uid);
    long long seq = -1, oldHighest = 0;
    if (old.Step()) {
        // Parses without throwing: damaged row text becomes an empty object, so the player's
        // character and clothes fall back to the defaults while `seq` and the distance still come
        // from their columns.
        row = Json::parse(old.Text(0), nullptr, false);
        seq = old.Int(1);
        oldHighest = old.Int(2);
        if (!row.is_object()) row = Json::object();
    }
    old.Reset();
    // Must be worked out before the row is written, because the write can move the cutoff. A row
    // that leaves the board changes it as much as one that enters.
    const bool wasShown = seq >= 0 && shown(oldHighest, seq, cutoff());
    if (seq < 0) {
        // A first-time player gets the next number, 1 in an empty table. The update below leaves
        // `seq` alone, so a player keeps their place among equal distances.
        auto& next = db.Prepare("SELECT COALESCE(MAX(seq), 0) + 1 FROM leaderboard_rows");
        next.Step();
        seq = next.Int(0);
        next.Reset();
    }
    // The board works with whole distances, so 1234.6 is ranked as 1235; GetMyRank rounds in the
    // same way.
    const long long best = std::llround(StoredNumber(doc, "highestDistance"));
    Json fresh = Json::object();
    fresh["username"] = doc.value("username", std::string("Unknown"));
    fresh["level"] = StoredInt(doc, "level", 1);
    fresh["highestDistance"] = best;
    // A null pointer means the caller has no news about the character or clothes, so the earlier
    // row's values stay, or "Tovik" and an empty list for a new row.
    fresh["character"] = character ? *character : row.value("character", Json("Tovik"));
    fresh["clothItemIds"] = clothItemIds ? *clothItemIds : row.value("clothItemIds", Json::array());
    db.Prepare(
          "INSERT INTO leaderboard_rows(uid, row, highest, seq) VALUES (?, ?, ?, ?)"
          " ON CONFLICT(uid) DO UPDATE SET row = excluded.row, highest = excluded.highest")
        .Bind(1, uid)
        .Bind(2, fresh.dump())
        .Bind(3, best)
        .Bind(4, seq)
        .Run();
    // A row outside the document before and after changes nothing in it.
    if (wasShown || shown(best, seq, cutoff())) boardStale_ = true;
}

void GameFunctions::WriteLeaderboardIfStale() {
    // The flag is cleared only after the document is stored, so several changes in one transaction
    // cost one rebuild and a failed write leaves it set.
    if (!boardStale_) return;
    // The document holds the best rows, best distance first; equal distances
    // keep the order in which the players first appeared.
    // The rows are stored as this code wrote them (compact JSON objects), so
    // the document is their texts joined, without parsing each one again; a
    // damaged row is left out.
    Database& db = store_.db();
    std::string board = "{\"players\":[";
    // Damaged rows are filtered before the limit applies, so the next good row takes the place of
    // one that is left out.
    auto& top = db.Prepare(
        "SELECT row FROM leaderboard_rows WHERE json_valid(row) AND json_type(row) = 'object'"
        " ORDER BY highest DESC, seq LIMIT ?");
    top.Bind(1, static_cast<long long>(options_.leaderboardRows));
    for (bool first = true; top.Step(); first = false) {
        if (!first) board += ',';
        board += top.Text(0);
    }
    top.Reset();
    board += "]}";
    store_.PutDocumentText("New_Leaderboard", "LeaderboardList", board);
    boardStale_ = false;
}

// ---- the functions ---------------------------------------------------------

FunctionReply GameFunctions::CreatePlayerData(const std::string& uid, const Json& p) {
    auto it = p.find("username");
    if (it == p.end() || !it->is_string())
        return FunctionReply::Error(FunctionErrorCode::InvalidArgument, "A name is required.");
    // Trimming comes before counting, so outer blanks neither use up the length limit nor make two
    // names differ.
    const std::string name = TrimName(it->get<std::string>());
    auto length = CountCodePoints(name);
    if (!length || *length == 0)
        return FunctionReply::Error(FunctionErrorCode::InvalidArgument, "The name is empty or holds characters that are not allowed.");
    if (*length > kMaxNameLength)
        return FunctionReply::Error(FunctionErrorCode::InvalidArgument,
                                    "The name is longer than " + std::to_string(kMaxNameLength) + " characters.");
    // One profile per account: without this test a second call would reset coins, items and
    // progress to the starting values.
    if (LoadPlayer(uid))
        return FunctionReply::Error(FunctionErrorCode::AlreadyExists, "This account already has a profile.");
    if (FindPlayerByName(name))
        return FunctionReply::Error(FunctionErrorCode::AlreadyExists, "Name already exists.");

    Json doc = Json::object();
    doc["username"] = name;
    doc["coin"] = kWelcomeCoins;
    doc["life"] = 3;
    doc["rank"] = "E";
    doc["highestDistance"] = 0;
    doc["maxLife"] = 3;
    doc["level"] = 1;
    doc["credit"] = 0;
    Json skills = Json::object();
    skills["canPlusAmount"] = false;
    // The comparison goes through std::string because comparing two char pointers would compare
    // addresses. Heart starts at level 1 and the other skills at 0; UpgradeSkill uses the same
    // starting values as fallbacks.
    for (const char* s : kSkills) skills[s] = s == std::string("heart") ? 1 : 0;
    for (const char* s : {"wingsAmount", "starAmount", "tntAmount", "heartAmount"}) skills[s] = 0;
    doc["skills"] = std::move(skills);
    Json bag = Json::object();
    for (const char* list : kBagLists) bag[list] = Json::array();
    doc["bag"] = std::move(bag);
    doc["characters"] = Json::object({{"Tovik", true}});

    // The name, the profile and the board row are written in the same transaction, so a failure at
    // any of them leaves no reserved name without a profile.
    store_.db().Prepare("INSERT INTO player_names(name_key, uid) VALUES (?, ?)").Bind(1, NameKey(name)).Bind(2, uid).Run();
    SavePlayer(uid, doc);
    UpdateLeaderboard(uid, doc, nullptr, nullptr);
    Json reply = Json::object();
    reply["success"] = true;
    reply["message"] = "Profile created.";
    reply["coin"] = kWelcomeCoins;
    return FunctionReply::Ok(std::move(reply));
}

FunctionReply GameFunctions::GetMyRank(const std::string& uid, const Json&) {
    auto doc = LoadPlayer(uid);
    if (!doc) return FunctionReply::Error(FunctionErrorCode::NotFound, "No profile for this account.");
    // Counts the players strictly ahead, so equal distances share a rank: with 900, 700 and 700
    // stored, both players at 700 are second.
    auto& s = store_.db().Prepare("SELECT COUNT(*) FROM leaderboard_rows WHERE highest > ?");
    // The rounding must match the one in UpdateLeaderboard. With 1234.6 left unrounded, the
    // player's own row at 1235 would count as being ahead of them.
    s.Bind(1, static_cast<long long>(std::llround(StoredNumber(*doc, "highestDistance"))));
    s.Step();
    const long long above = s.Int(0);
    s.Reset();
    Json reply = Json::object();
    reply["rank"] = static_cast<int>(std::min<long long>(kIntMax, above + 1));
    reply["game_version"] = options_.gameVersion;
    return FunctionReply::Ok(std::move(reply));
}

// The start time text, taken exactly as sent, identifies a run within one account. The duplicate
// test comes before the run check, so a repeated record is answered without being judged again
// against a profile that the first one already changed.
FunctionReply GameFunctions::VerifyRun(const std::string& uid, const Json& record) {
    auto start = record.find("sessionStartTime");
    if (start == record.end() || !start->is_string())
        return FunctionReply::Error(FunctionErrorCode::InvalidArgument, "Run record refused: no start time.");
    // One run is applied once: the copy of a run whose answer was lost is
    // answered as a success and changes nothing.
    auto& seen = store_.db().Prepare("SELECT 1 FROM applied_runs WHERE uid = ? AND started = ?");
    seen.Bind(1, uid).Bind(2, start->get<std::string>());
    const bool duplicate = seen.Step();
    seen.Reset();
    if (duplicate) {
        Json reply = Json::object();
        reply["message"] = "Run already recorded.";
        reply["duplicate"] = true;
        return FunctionReply::NoChange(std::move(reply));
    }
    auto doc = LoadPlayer(uid);
    if (!doc) return FunctionReply::Error(FunctionErrorCode::NotFound, "No profile for this account.");
    std::string why;
    // The record is checked against the profile as it stood before this run, so nothing may be
    // added to the document earlier. When the check gives no facts, `why` goes into the refusal.
    auto facts = RunCheck::Check(record, *doc, tables_, options_.runLimits, options_.now(), why);
    if (!facts) return FunctionReply::Error(FunctionErrorCode::InvalidArgument, "Run record refused: " + why + ".");

    // Added in 64 bits and then capped: 2147483000 coins plus 1000 is stored as 2147483647 instead
    // of wrapping to a negative number.
    const long long coins = static_cast<long long>(StoredInt(*doc, "coin")) + facts->coinEnd;
    (*doc)["coin"] = static_cast<int>(std::min<long long>(kIntMax, coins));
    const double best = StoredNumber(*doc, "highestDistance");
    // A shorter run leaves the best distance alone. The document keeps the fraction, while the
    // board row is rounded.
    if (facts->distanceTrue > best) (*doc)["highestDistance"] = facts->distanceTrue;
    // Copies are counted again for each drop, because the same item can occur twice. With 998
    // copies in the bag and two more dropped, one is kept and the other is discarded without
    // failing the run.
    for (int id : facts->itemsDrop) {
        Json& list = BagList(*doc, *BagCategoryOf(id));
        if (CountCopies(list, id) < kMaxCopies) list.push_back(id);
    }
    SavePlayer(uid, *doc);
    // The board shows the character and clothes of the latest accepted run, even when it was not
    // the player's best.
    Json character = facts->character;
    Json cloth = Json(facts->clothItemIds);
    UpdateLeaderboard(uid, *doc, &character, &cloth);
    // Written only for an accepted run and in the same transaction as its rewards. A refused run
    // leaves no mark, so the same start time can be sent again.
    store_.db().Prepare("INSERT INTO applied_runs(uid, started) VALUES (?, ?)").Bind(1, uid).Bind(2, start->get<std::string>()).Run();
    Json reply = Json::object();
    reply["message"] = "Run recorded.";
    reply["coin"] = (*doc)["coin"];
    reply["highestDistance"] = (*doc)["highestDistance"];
    return FunctionReply::Ok(std::move(reply));
}

FunctionReply GameFunctions::CreditHandle(const std::string& uid, const Json& p) {
    int change = 0;
    if (!PayloadInt(p, "credit", change))
        return FunctionReply::Error(FunctionErrorCode::InvalidArgument, "The credit change must be a whole number.");
    // A continue costs 1 credit per started 100,000 of the total score, so a
    // change is negative and at most what a 32-bit total can cost.
    constexpr int kMaxCost = 1 + kIntMax / 100000;
    if (change >= 0) return FunctionReply::Error(FunctionErrorCode::InvalidArgument, "A continue can only cost credit.");
    if (change < -kMaxCost) return FunctionReply::Error(FunctionErrorCode::InvalidArgument, "The credit change is too large.");
    auto doc = LoadPlayer(uid);
    if (!doc) return FunctionReply::Error(FunctionErrorCode::NotFound, "No profile for this account.");
    const int credit = StoredInt(*doc, "credit");
    // The change is negative, so adding it takes credit away: 5 credits and a change of -3 leave
    // 2, while -6 would leave -1 and is refused.
    if (credit + change < 0) return FunctionReply::Error(FunctionErrorCode::FailedPrecondition, "Not enough credit.");
    (*doc)["credit"] = credit + change;
    SavePlayer(uid, *doc);
    Json reply = Json::object();
    reply["message"] = "Continue paid.";
    reply["changed"] = change;
    return FunctionReply::Ok(std::move(reply));
}

FunctionReply GameFunctions::UpgradeSkill(const std::string& uid, const Json& p) {
    // Absent, null and empty all count as not chosen and leave `out` unset; false means only that
    // the value has the wrong type.
    auto text = [&](const char* key, std::optional<std::string>& out) {
        auto it = p.find(key);
        if (it == p.end() || it->is_null()) return true;
        if (!it->is_string()) return false;
        if (!it->get<std::string>().empty()) out = it->get<std::string>();
        return true;
    };
    std::optional<std::string> skill, amount;
    if (!text("upgradeSkill", skill) || !text("amountChoice", amount))
        return FunctionReply::Error(FunctionErrorCode::InvalidArgument, "The skill must be a text.");
    // Equal flags mean that either both or neither were chosen; exactly one must be, since the two
    // fields lead to different actions below.
    if (skill.has_value() == amount.has_value())
        return FunctionReply::Error(FunctionErrorCode::InvalidArgument, "Choose one skill to upgrade.");
    const std::string key = skill ? *skill : *amount;
    if (!IsSkill(key)) return FunctionReply::Error(FunctionErrorCode::InvalidArgument, "Unknown skill.");
    auto doc = LoadPlayer(uid);
    if (!doc) return FunctionReply::Error(FunctionErrorCode::NotFound, "No profile for this account.");
    Json& skills = (*doc)["skills"];
    if (!skills.is_object()) skills = Json::object();
    const bool canPlus = skills.value("canPlusAmount", false);
    Json reply = Json::object();
    // The free stock costs no coins and leaves the player level alone, so this branch needs no
    // leaderboard update. Clearing the flag in the same save is what makes the grant usable once.
    if (amount) {
        // One free stock, granted at every tenth player level.
        if (!canPlus) return FunctionReply::Error(FunctionErrorCode::FailedPrecondition, "No free stock to take.");
        const std::string stock = key + "Amount";
        const int have = StoredInt(skills, stock.c_str());
        if (have >= kMaxCopies) return FunctionReply::Error(FunctionErrorCode::FailedPrecondition, "The stock is full.");
        skills[stock] = have + 1;
        skills["canPlusAmount"] = false;
        SavePlayer(uid, *doc);
        reply["message"] = "+1 " + key;
        reply["amountIncreased"] = true;
        reply["canPlusAmount"] = false;
        return FunctionReply::Ok(std::move(reply));
    }
    // The price follows the player's level, not that of the chosen skill, and every upgrade raises
    // both. Level 99 can still be upgraded to 100, which is the last step.
    const int level = StoredInt(*doc, "level", 1);
    if (level >= 100) return FunctionReply::Error(FunctionErrorCode::FailedPrecondition, "The highest level is reached.");
    const int price = tables_.SkillUpgradePrice(level);
    const int coin = StoredInt(*doc, "coin");
    if (coin < price) return FunctionReply::Error(FunctionErrorCode::FailedPrecondition, "Not enough coins.");
    // A profile without the field counts from the starting level, so a first heart upgrade gives 2
    // and a first upgrade of another skill gives 1.
    const int newSkill = StoredInt(skills, key.c_str(), key == "heart" ? 1 : 0) + 1;
    const int newLevel = std::max(level, 0) + 1;
    skills[key] = newSkill;
    // Going from level 9 to 10 grants a stock, from 10 to 11 does not. The grant is a flag and not
    // a counter, so a second one reached before the first is taken does not add up.
    const bool grant = newLevel % 10 == 0;
    if (grant) skills["canPlusAmount"] = true;
    (*doc)["coin"] = coin - price;
    (*doc)["level"] = newLevel;
    SavePlayer(uid, *doc);
    UpdateLeaderboard(uid, *doc, nullptr, nullptr);
    reply["message"] = "Upgraded " + key + " to level " + std::to_string(newSkill) + ".";
    reply["amountIncreased"] = false;
    reply["newSkillLevel"] = newSkill;
    reply["newCoin"] = coin - price;
    reply["playerLevel"] = newLevel;
    // Reports a grant from an earlier level as well, since that one is still stored and can still
    // be taken.
    reply["canPlusAmount"] = grant || canPlus;
    return FunctionReply::Ok(std::move(reply));
}

FunctionReply GameFunctions::BuyCharacter(const std::string& uid, const Json& p) {
    // The profile is loaded before the payload is looked at, because even the refusals report the
    // remaining coins.
    auto doc = LoadPlayer(uid);
    if (!doc) return FunctionReply::Error(FunctionErrorCode::NotFound, "No profile for this account.");
    const int coin = StoredInt(*doc, "coin");
    auto it = p.find("characterName");
    if (it == p.end() || !it->is_string())
        return FunctionReply::NoChange(ShopReply(false, "A character is required.", "remainingCoin", coin));
    const std::string id = it->get<std::string>();
    auto price = tables_.CharacterPrice(id);
    if (!price) return FunctionReply::NoChange(ShopReply(false, "Unknown character.", "remainingCoin", coin));
    Json& owned = (*doc)["characters"];
    if (!owned.is_object()) owned = Json::object();
    // "Tovik" counts as owned even when the document does not list it. For the others only a
    // stored true counts, so an entry set to false can still be bought.
    if (id == "Tovik" || (owned.contains(id) && owned[id] == true))
        return FunctionReply::NoChange(ShopReply(false, "You already own this character.", "remainingCoin", coin));
    if (coin < *price) return FunctionReply::NoChange(ShopReply(false, "Not enough coins.", "remainingCoin", coin));
    owned[id] = true;
    (*doc)["coin"] = coin - *price;
    SavePlayer(uid, *doc);
    return FunctionReply::Ok(ShopReply(true, "Character unlocked.", "remainingCoin", coin - *price));
}

FunctionReply GameFunctions::BuyItem(const std::string& uid, const Json& p) {
    int itemId = 0;
    // An item exists when it has a sell price, the same test that SellItem and SendItem use.
    if (!PayloadInt(p, "itemId", itemId) || !tables_.ItemSellPrice(itemId))
        return FunctionReply::NoChange(ShopReply(false, "Unknown item.", "buyPrice", 0));
    auto doc = LoadPlayer(uid);
    if (!doc) return FunctionReply::Error(FunctionErrorCode::NotFound, "No profile for this account.");
    const int price = BuyPrice(itemId);
    const int credit = StoredInt(*doc, "credit");
    // A price of 0 or less, which an override can set, takes an item off sale; without this test
    // it could be had for nothing.
    if (price <= 0) return FunctionReply::NoChange(ShopReply(false, "This item is not for sale.", "buyPrice", 0));
    if (credit < price) return FunctionReply::NoChange(ShopReply(false, "Not enough credit.", "buyPrice", price));
    Json& list = BagList(*doc, *BagCategoryOf(itemId));
    // Items are paid for in credit, not coins, and the limit is tested before anything is taken:
    // at 998 copies one more is allowed, at 999 none.
    if (CountCopies(list, itemId) >= kMaxCopies)
        return FunctionReply::NoChange(ShopReply(false, "Your bag cannot hold more of this item.", "buyPrice", price));
    list.push_back(itemId);
    (*doc)["credit"] = credit - price;
    SavePlayer(uid, *doc);
    return FunctionReply::Ok(ShopReply(true, "Item bought.", "buyPrice", price));
}

FunctionReply GameFunctions::SellItem(const std::string& uid, const Json& p) {
    int itemId = 0;
    if (!PayloadInt(p, "itemId", itemId) || !tables_.ItemSellPrice(itemId))
        return FunctionReply::NoChange(ShopReply(false, "Unknown item.", "sellPrice", 0));
    auto doc = LoadPlayer(uid);
    if (!doc) return FunctionReply::Error(FunctionErrorCode::NotFound, "No profile for this account.");
    const int price = *tables_.ItemSellPrice(itemId);
    const int credit = StoredInt(*doc, "credit");
    // A sale that would exceed the 32-bit range is refused before the item is removed, so the
    // player keeps the item. VerifyRun caps its coins instead, since a finished run cannot be
    // handed back.
    if (static_cast<long long>(credit) + price > kIntMax)
        return FunctionReply::NoChange(ShopReply(false, "Your credit is full.", "sellPrice", 0));
    // Testing for ownership and taking the item are one step: false means that no copy was found
    // and the list is unchanged.
    if (!RemoveOneCopy(BagList(*doc, *BagCategoryOf(itemId)), itemId))
        return FunctionReply::NoChange(ShopReply(false, "You do not own this item.", "sellPrice", 0));
    (*doc)["credit"] = credit + price;
    SavePlayer(uid, *doc);
    return FunctionReply::Ok(ShopReply(true, "Item sold.", "sellPrice", price));
}

FunctionReply GameFunctions::SendItem(const std::string& uid, const Json& p) {
    int itemId = 0, amount = 0;
    if (!PayloadInt(p, "itemId", itemId) || !tables_.ItemSellPrice(itemId))
        return FunctionReply::NoChange(ShopReply(false, "Unknown item."));
    // The upper bound matches the most copies a bag list may hold, and it also keeps the sum with
    // the recipient's count far from overflow.
    if (!PayloadInt(p, "amount", amount) || amount <= 0 || amount > kMaxCopies)
        return FunctionReply::NoChange(ShopReply(false, "Invalid amount."));
    auto it = p.find("recipientName");
    const std::string name = it != p.end() && it->is_string() ? TrimName(it->get<std::string>()) : "";
    auto length = CountCodePoints(name);
    if (name.empty() || !length || *length > kMaxNameLength)
        return FunctionReply::NoChange(ShopReply(false, "Enter the name of a player."));
    auto doc = LoadPlayer(uid);
    if (!doc) return FunctionReply::Error(FunctionErrorCode::NotFound, "No profile for this account.");
    auto recipient = FindPlayerByName(name);
    if (!recipient) return FunctionReply::NoChange(ShopReply(false, "No player has this name."));
    // Sending to oneself would load the same document twice. With 5 copies and 2 sent, one
    // document would hold 3 and the other 7, and the one saved last would win and create items.
    if (*recipient == uid) return FunctionReply::NoChange(ShopReply(false, "You cannot send an item to yourself."));
    const std::string category = *BagCategoryOf(itemId);
    Json& mine = BagList(*doc, category);
    if (CountCopies(mine, itemId) < amount)
        return FunctionReply::NoChange(ShopReply(false, "You do not have that many of this item."));
    auto other = LoadPlayer(*recipient);
    if (!other) return FunctionReply::NoChange(ShopReply(false, "No player has this name."));
    Json& theirs = BagList(*other, category);
    // The whole amount must fit or nothing is sent: 990 copies plus 10 makes 1000 and is refused,
    // plus 9 makes 999 and passes.
    if (CountCopies(theirs, itemId) + amount > kMaxCopies)
        return FunctionReply::NoChange(ShopReply(false, "The recipient's bag cannot hold that many."));
    // The count above guarantees that each removal finds a copy, so every copy added on one side
    // has left the other.
    for (int i = 0; i < amount; ++i) {
        RemoveOneCopy(mine, itemId);
        theirs.push_back(itemId);
    }
    // Both documents are saved in the one transaction of the call, so a failure between the two
    // saves can neither lose nor double the items.
    SavePlayer(uid, *doc);
    SavePlayer(*recipient, *other);
    return FunctionReply::Ok(ShopReply(true, "Sent " + std::to_string(amount) + " to " + name + "."));
}

// Only checks that the run may start and reports the stored lives; nothing is deducted or saved,
// which is why it can run in a read transaction.
FunctionReply GameFunctions::Play(const std::string& uid, const Json& p) {
    int lives = 0;
    if (!PayloadInt(p, "lifeInput", lives))
        return FunctionReply::Error(FunctionErrorCode::InvalidArgument, "The lives must be a whole number.");
    auto doc = LoadPlayer(uid);
    if (!doc) return FunctionReply::Error(FunctionErrorCode::NotFound, "No profile for this account.");
    // A missing field counts as 0, so a profile without lives or a maximum cannot start a run.
    const int life = StoredInt(*doc, "life"), maxLife = StoredInt(*doc, "maxLife");
    if (lives < 1 || lives > maxLife || lives > life)
        return FunctionReply::Error(FunctionErrorCode::InvalidArgument,
                                    "A run can start with 1 to " + std::to_string(std::min(life, maxLife)) + " lives.");
    Json reply = Json::object();
    reply["message"] = "Run started with " + std::to_string(lives) + " lives.";
    reply["currentLife"] = life;
    return FunctionReply::NoChange(std::move(reply));
}

// Works without an account, so the id it is handed may be empty and is ignored.
FunctionReply GameFunctions::SayHello(const std::string&, const Json& p) {
    std::string name = "stranger";
    // Only an absent name becomes "stranger"; a null or a blank one is refused. The limit of 40
    // code points is this function's own and is separate from the one for player names.
    if (auto it = p.find("name"); it != p.end()) {
        if (!it->is_string()) return FunctionReply::Error(FunctionErrorCode::InvalidArgument, "The name must be a text.");
        name = TrimName(it->get<std::string>());
        auto length = CountCodePoints(name);
        if (!length || *length == 0 || *length > 40)
            return FunctionReply::Error(FunctionErrorCode::InvalidArgument, "The name is empty or too long.");
    }
    Json reply = Json::object();
    reply["message"] = "Hello, " + name + "!";
    return FunctionReply::NoChange(std::move(reply));
}

}  // namespace server
