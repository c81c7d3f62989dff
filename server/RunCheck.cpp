/*
 * Decides whether a submitted run record could have happened, given the sender's stored document,
 * the game's tables and the server's limits. Check first reads the numbers into two maps by type,
 * then tests times, hearts, distances, coins, drops and ownership in that order, because the run's
 * seconds and distance bound the counts that follow. The first failed test ends the call with a
 * reason in `why` and no facts. No state is kept between calls, so the answer depends on the
 * arguments alone.
 */
#include "server/RunCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>

namespace server {

using engine::Json;
using Clock = std::chrono::system_clock;

namespace {

// Check requires these keys and loads them into its map `n`; a count used there has to be listed
// here first.
constexpr const char* kIntKeys[] = {"heartStart", "heartEnd",   "heartBorn",  "heartDamage", "heartLost",
                                    "heartPickUp", "coinEnd",   "coinRun",    "coinGreen",   "coinRed",
                                    "coinYellow", "coinWhite",  "magnetUsed", "bootsUsed",   "starUsed",
                                    "tntUsed",    "wingsUsed",  "level"};
constexpr const char* kFloatKeys[] = {"distanceTrue", "distancePlay", "distanceNet", "distanceSum"};

// A number written with a decimal point, such as 3.0, is held as a float by the JSON library and
// does not count as whole.
bool IsInt32(const Json& v) {
    if (v.is_number_integer()) {
        auto x = v.get<long long>();
        return x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max();
    }
    if (v.is_number_unsigned()) return v.get<unsigned long long>() <= std::numeric_limits<int>::max();
    return false;
}

// Appends as it goes, so a list refused halfway leaves its leading ids in `out`; Check then
// returns without the facts that hold them.
bool IntArray(const Json& v, std::vector<int>& out) {
    if (!v.is_array()) return false;
    for (const auto& e : v) {
        if (!IsInt32(e)) return false;
        out.push_back(e.get<int>());
    }
    return true;
}

// Looks only in the bag list of the item's own category. A missing bag, a missing list or an id
// without a category means not owned.
bool Owns(const Json& player, int itemId) {
    auto cat = BagCategoryOf(itemId);
    if (!cat) return false;
    auto bag = player.find("bag");
    if (bag == player.end() || !bag->is_object()) return false;
    auto list = bag->find(*cat);
    if (list == bag->end() || !list->is_array()) return false;
    for (const auto& e : *list)
        if (e.is_number_integer() && e.get<long long>() == itemId) return true;
    return false;
}

// The tolerance grows with the second value: around 10000 it is 0.01 + 0.1 = 0.11.
bool Near(double a, double b) { return std::fabs(a - b) <= 0.01 + 1e-5 * std::fabs(b); }

}  // namespace

std::optional<Clock::time_point> RunCheck::ParseTime(const std::string& text) {
    int y, mo, d, h, mi, s;
    int used = 0;
    // %n stores the characters read and is not counted in the result. Requiring 19 refuses
    // shortened fields: "2024-1-05T10:00:00" stops at 18.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 || used != 19)
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || y < 2000 || y > 9999)
        return std::nullopt;
    size_t i = 19;
    long long frac = 0, scale = 1;
    if (i < text.size() && text[i] == '.') {
        ++i;
        size_t digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Digits after the ninth are read past but not used, which keeps `scale` a power of
            // ten no larger than a billion, so the division below is exact. ".25" gives frac 25
            // and scale 100, hence 250000000 ns.
            if (digits < 9) {
                frac = frac * 10 + (text[i] - '0');
                scale *= 10;
            }
            ++digits;
            ++i;
        }
        if (digits == 0) return std::nullopt;
    }
    // Exactly one character may remain, the Z. The length is compared first, so text[i] is not
    // read past the end.
    if (i + 1 != text.size() || text[i] != 'Z') return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // timegm reads the fields as UTC, where mktime would apply the server's own time zone.
    const time_t t = timegm(&tm);
    auto ns = std::chrono::nanoseconds(frac * (1000000000LL / scale));
    return Clock::from_time_t(t) + std::chrono::duration_cast<Clock::duration>(ns);
}

std::optional<RunFacts> RunCheck::Check(const Json& r, const Json& player, const ServerTables& tables,
                                        const RunLimits& lim, Clock::time_point now, std::string& why) {
    auto refuse = [&](std::string reason) -> std::optional<RunFacts> {
        why = std::move(reason);
        return std::nullopt;
    };
    if (!r.is_object()) return refuse("the record is not a map");
    // Held as long long so that the weighted coin sums below cannot overflow an int. operator[]
    // creates a zero for an absent key, so a mistyped name would silently read as 0.
    std::map<std::string, long long> n;
    for (const char* k : kIntKeys) {
        auto it = r.find(k);
        if (it == r.end() || !IsInt32(*it)) return refuse(std::string("\"") + k + "\" is not a whole number");
        n[k] = it->get<long long>();
    }
    std::map<std::string, double> f;
    for (const char* k : kFloatKeys) {
        auto it = r.find(k);
        if (it == r.end() || !it->is_number() || !std::isfinite(it->get<double>()))
            return refuse(std::string("\"") + k + "\" is not a number");
        f[k] = it->get<double>();
    }
    RunFacts facts;
    // contains() has to come first: operator[] on a const JSON object must not be given a missing
    // key.
    for (const char* k : {"sessionStartTime", "sessionEndTime", "character"})
        if (!r.contains(k) || !r[k].is_string()) return refuse(std::string("\"") + k + "\" is not a text");
    if (!r.contains("mapRank") || !(r["mapRank"].is_null() || r["mapRank"].is_string()))
        return refuse("\"mapRank\" is neither a text nor null");
    if (!r.contains("itemsDrop") || !IntArray(r["itemsDrop"], facts.itemsDrop))
        return refuse("\"itemsDrop\" is not a list of item ids");
    if (!r.contains("clothItemIds") || !IntArray(r["clothItemIds"], facts.clothItemIds))
        return refuse("\"clothItemIds\" is not a list of item ids");

    // Times: the end carries the game's 7-hour shift.
    auto start = ParseTime(r["sessionStartTime"].get<std::string>());
    auto shiftedEnd = ParseTime(r["sessionEndTime"].get<std::string>());
    if (!start || !shiftedEnd) return refuse("a session time is not a UTC time text");
    // A record ending at "2024-05-01T17:00:00Z" therefore ended at 10:00 UTC.
    const auto end = *shiftedEnd - std::chrono::hours(7);
    const auto slack = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(lim.clockSlackSeconds));
    // The slack works in both directions: with the default 300 seconds the end may lie up to five
    // minutes before the start or after the server's time.
    if (end + slack < *start) return refuse("the run ends before it starts");
    if (end > now + slack) return refuse("the run ends in the future");
    if (*start < now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(lim.maxRecordAgeSeconds)))
        return refuse("the run is too old");
    // An end that precedes the start within the slack counts as a run of zero seconds, not a
    // negative one, which would shrink the distance and boss bounds below.
    const double seconds = std::max(0.0, std::chrono::duration<double>(end - *start).count());
    if (seconds > lim.maxRunSeconds) return refuse("the run is longer than a run can be");

    // Hearts.
    if (n["heartStart"] < 1 || n["heartStart"] > lim.maxLives) return refuse("the starting lives are out of range");
    if (n["heartEnd"] < 0 || n["heartEnd"] > lim.maxLives) return refuse("the lives at the end are out of range");
    // heartLost is the hit count negated: three hits are recorded as heartDamage 3 and heartLost
    // -3.
    if (n["heartDamage"] < 0 || n["heartLost"] != -n["heartDamage"]) return refuse("the lost lives do not match the hits");
    // A heart is picked up from the track (placed, so born) or used from the
    // stock the player held at the start of the run.
    long long heartStock = 0;
    // A missing or negative stock counts as none. With 2 hearts born and 3 in stock, up to 5
    // pickups pass.
    if (auto skills = player.find("skills"); skills != player.end() && skills->is_object())
        if (auto stock = skills->find("heartAmount"); stock != skills->end() && stock->is_number_integer())
            heartStock = std::max<long long>(0, stock->get<long long>());
    if (n["heartBorn"] < 0 || n["heartPickUp"] < 0 || n["heartPickUp"] > n["heartBorn"] + heartStock)
        return refuse("more hearts picked up than placed");
    // tntUsed is not tied to the TNT pickups: every wing landing, the biome
    // warp's included, fires the charge and counts it.
    for (const char* k : {"magnetUsed", "bootsUsed", "starUsed", "tntUsed", "wingsUsed"})
        if (n[k] < 0 || n[k] > lim.maxUses) return refuse(std::string("\"") + k + "\" is out of range");

    // Distances against the time the run took.
    const double dTrue = f["distanceTrue"];
    if (dTrue < 0) return refuse("the distance is negative");
    // The play distance is the true distance plus the starting lives: 1200.5 with 3 lives must be
    // recorded as about 1203.5.
    if (!Near(f["distancePlay"], dTrue + static_cast<double>(n["heartStart"])))
        return refuse("the play distance does not match");
    double best = 0;
    if (auto it = player.find("highestDistance"); it != player.end() && it->is_number()) best = it->get<double>();
    // The run starts from a checkpoint at or below the stored best distance.
    const double ran = dTrue - best;
    // A run that stays below the stored best gives a negative `ran` and passes. With the default
    // limits, a 60-second run may go 300 * 60 + 50 = 18050 units past the best.
    if (ran > lim.maxSpeed * seconds + lim.distanceSlack) return refuse("the distance is too far for the time");
    const double zReach = dTrue;  // the track position the runner can have reached, at most

    // The accumulators: both give the track position at the last game over
    // or win, one plus the coin steps and one plus the hit steps taken by then.
    const long long g = n["coinGreen"], y = n["coinYellow"], red = n["coinRed"], w = n["coinWhite"];
    if (g < 0 || y < 0 || red < 0 || w < 0) return refuse("a coin count is negative");
    const double hitSteps = static_cast<double>(n["heartDamage"]) * tables.HitAccumulatorStep();
    const double coinSteps = static_cast<double>(g) * tables.CoinAccumulatorStep(1) +
                             static_cast<double>(y) * tables.CoinAccumulatorStep(2) +
                             static_cast<double>(red) * tables.CoinAccumulatorStep(3) +
                             static_cast<double>(w) * tables.CoinAccumulatorStep(5);
    const double net = f["distanceNet"], sum = f["distanceSum"];
    if (net != 0 || sum != 0) {
        const double tol = 0.05 + 1e-5 * std::max(std::fabs(net), std::fabs(sum));
        // The steps taken by then are unknown but lie between none and the run's total, so each
        // accumulator gives a range for the same position, and the two ranges must overlap. With
        // coinSteps 4, hitSteps 2, sum 103 and net 101, lo is 99 and hi is 101, which agrees; a
        // sum of 200 would raise lo to 196 and be refused.
        const double lo = std::max(sum - coinSteps, net - hitSteps), hi = std::min(sum, net);
        if (lo > hi + tol) return refuse("the integrity values do not agree");
        if (lo > zReach + lim.distanceSlack) return refuse("the integrity values lie beyond the distance");
    }

    // Coins: the tiers need the distance bands, the count the spacing.
    if (n["coinRun"] != g + y + red + w) return refuse("the coin tiers do not add up");
    // Reaching a band's edge exactly is not enough: a yellow coin needs a distance above 2500.
    if ((y > 0 && zReach <= 2500) || (red > 0 && zReach <= 5000) || (w > 0 && zReach <= 8000))
        return refuse("coins of a band the run never reached");
    // At most one coin per two track units, plus 15: 1000 units allow 515.
    if (static_cast<double>(n["coinRun"]) > zReach / 2.0 + 15) return refuse("more road coins than the road holds");
    // The weights are the coin values passed to CoinAccumulatorStep above; the two must stay in
    // step.
    const long long roadValue = g + 2 * y + 3 * red + 5 * w;
    // One boss is granted even to the shortest run, then one per full cycle: 60 seconds at 8 per
    // cycle give 1 + 7 = 8.
    const double bosses = 1 + std::floor(seconds / lim.minBossCycleSeconds);
    if (n["coinEnd"] < roadValue) return refuse("fewer coins than the road coins are worth");
    // Above the road coins' worth, the run may earn one coin per track unit, 16 more, and a full
    // chest for each possible boss.
    if (static_cast<double>(n["coinEnd"]) >
        static_cast<double>(roadValue) + zReach + 16 + bosses * lim.maxChestCoins)
        return refuse("more coins than the run can pay");

    // Drops: one chest per boss at most, items of the catalog.
    if (static_cast<double>(facts.itemsDrop.size()) > bosses) return refuse("more drops than bosses");
    // Only the presence of a price matters here; an item priced at 0 is still in the catalog.
    for (int id : facts.itemsDrop)
        if (!tables.ItemSellPrice(id)) return refuse("a dropped item is not in the catalog");

    // Who ran: the stored level, an owned character, owned clothes.
    long long level = -1;
    // A document without a whole-number level leaves -1, which the record's level then has to
    // equal.
    if (auto it = player.find("level"); it != player.end() && it->is_number_integer()) level = it->get<long long>();
    if (n["level"] != level) return refuse("the level is not the player's");
    facts.character = r["character"].get<std::string>();
    if (!tables.CharacterPrice(facts.character)) return refuse("an unknown character");
    // This character needs no entry in the player's document; for the others the entry must be the
    // boolean true.
    bool owned = facts.character == "Tovik";
    if (auto it = player.find("characters"); !owned && it != player.end() && it->is_object()) {
        auto c = it->find(facts.character);
        owned = c != it->end() && c->is_boolean() && c->get<bool>();
    }
    if (!owned) return refuse("a character the player does not own");
    if (facts.clothItemIds.size() > 6) return refuse("more worn items than slots");
    for (int id : facts.clothItemIds)
        if (!tables.ItemSellPrice(id) || !Owns(player, id)) return refuse("a worn item the player does not own");

    // The casts to int lose nothing: coinEnd passed IsInt32, and level equals a record value that
    // did. The two item lists and the character were filled in during the checks.
    facts.start = *start;
    facts.seconds = seconds;
    facts.coinEnd = static_cast<int>(n["coinEnd"]);
    facts.distanceTrue = dTrue;
    facts.level = static_cast<int>(level);
    return facts;
}

}  // namespace server
