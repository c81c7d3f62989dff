#pragma once
// The plausibility check of a run record before "verifyRun_test" applies it:
// every key with its type, the times, the distances against the time and the
// two accumulators, the coins against the distance bands, the drops against
// the bosses the run can have met, and the character and clothes against the
// player's document. Limits are the server's settings.
#include <chrono>
#include <optional>
#include <string>

#include "engine/services/ServiceResult.h"
#include "server/ServerTables.h"

namespace server {

struct RunLimits {
    double maxSpeed = 300.0;             // track units per second, boosts included
    double distanceSlack = 50.0;         // track units
    double minBossCycleSeconds = 8.0;    // roll, announcement, fight, pause
    int maxChestCoins = 100000;          // coins one reward chest can pay
    double maxRunSeconds = 12 * 3600.0;
    double clockSlackSeconds = 300.0;    // the device's clock against the server's
    double maxRecordAgeSeconds = 30 * 24 * 3600.0;  // a retry may come days later
    int maxLives = 100;
    int maxUses = 100000;  // power-ups used in one run
};

struct RunFacts {
    std::chrono::system_clock::time_point start;
    double seconds = 0;
    int coinEnd = 0;
    double distanceTrue = 0;
    std::vector<int> itemsDrop;
    std::vector<int> clothItemIds;
    std::string character;
    int level = 0;
};

class RunCheck {
public:
    // Parses "YYYY-MM-DDTHH:MM:SS[.fraction]Z" (UTC).
    static std::optional<std::chrono::system_clock::time_point> ParseTime(const std::string& text);

    // The facts of a plausible record, or why it is refused. `player` is the
    // sender's stored document.
    static std::optional<RunFacts> Check(const engine::Json& record, const engine::Json& player,
                                         const ServerTables& tables, const RunLimits& limits,
                                         std::chrono::system_clock::time_point now, std::string& why);
};

}  // namespace server
