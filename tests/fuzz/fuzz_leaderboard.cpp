// The leaderboard reader (OnlineManager::ReadLeaderboardRows) on arbitrary
// JSON: rows come best distance first, a row it cannot read is left out
// with a one-line warning, and "players" that is not a list gives none.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "game/online/OnlineManager.h"
#include "tests/fuzz/FuzzCheck.h"

// Parses the input as JSON, passes the document to the reader and checks the result against counts
// taken directly from the same document. Input that does not parse ends the run early. Each map in
// the list must end up as a row or as a captured warning, while list entries that are not maps
// count for neither.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    using Json = game::OnlineManager::Json;
    const Json document = Json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
    if (document.is_discarded()) return 0;

    // Must be in place before the read, because the warnings counted below are the lines captured
    // during it.
    engine::LogCapture log;
    const auto rows = game::OnlineManager::ReadLeaderboardRows(document);
    const auto players = document.is_object() ? document.find("players") : document.end();
    const bool hasList = document.is_object() && players != document.end() && players->is_array();
    const bool notAList = document.is_object() && players != document.end() && !players->is_array();
    fuzz::Check(rows.has_value() == !notAList, "none exactly when \"players\" is not a list");
    if (!rows) return 0;
    size_t maps = 0;
    if (hasList)
        for (const Json& row : *players) maps += row.is_object();
    fuzz::Check(rows->size() <= maps, "at most one row per map in the list");
    // Starting at 1 leaves zero or one row with nothing to compare, and equal distances may stand
    // in either order.
    for (size_t i = 1; i < rows->size(); ++i)
        fuzz::Check((*rows)[i - 1].HighestDistance >= (*rows)[i].HighestDistance, "best distance first");
    size_t skipped = 0;
    for (const auto& line : log.lines()) {
        if (std::string_view(line.text).find("Leaderboard row ") == std::string_view::npos) continue;
        fuzz::CheckReason(line.text);
        ++skipped;
    }
    // With three maps and a number in the list, maps is 3, so two rows need exactly one warning.
    fuzz::Check(rows->size() + skipped == maps, "every map in the list is a row or a warning");
    return 0;
}
