// The player-document reader (PlayerData::SetPlayerData) on arbitrary JSON.
// A document that is not a map changes nothing; a load that stops says why
// in one line; a load never throws.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "game/profile/PlayerData.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using Json = game::PlayerData::Json;

Json Fields(const game::PlayerData& p) {
    return {p.username, p.coin, p.life, p.rank, p.maxDistance, p.maxHeart, p.level, p.credit,
            p.skill_wings, p.skill_star, p.skill_tnt, p.skill_heart, p.canPlusAmount, p.wingsAmount,
            p.starAmount, p.tntAmount, p.heartAmount, p.CharacterAvailable, p.hat, p.top, p.bottom,
            p.shoes, p.wing, p.gun, p.rankMultipler};
}

// The reason after a message's fixed start, when the line has that start.
void CheckReasonAfter(const engine::LogCapture& log, std::string_view start) {
    for (const auto& line : log.lines())
        if (std::string_view(line.text).substr(0, start.size()) == start) fuzz::CheckReason(line.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    const Json document = Json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
    if (document.is_discarded()) return 0;

    game::PlayerData profile;
    profile.username = "before";
    profile.coin = -5;
    profile.hat = {-5};
    const Json before = Fields(profile);
    engine::LogCapture log;
    profile.SetPlayerData(document);
    if (!document.is_object()) {
        fuzz::Check(Fields(profile) == before, "a document that is not a map changes nothing");
        fuzz::Check(log.Count(engine::LogLevel::Error) == 1, "a refused document is one error");
    }
    CheckReasonAfter(log, "Player document is not a map");
    CheckReasonAfter(log, "Player data load stopped");
    return 0;
}
