// A server function's result read as the continuations read it: the reply
// map, then every value by every reading rule. A value a rule refuses is a
// MalformedReply with a one-line reason; nothing else may escape. The first
// input byte picks how the rest becomes the result: JSON text, or raw bytes
// as one text value (a stored or peer text need not be UTF-8).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "game/online/JsonHelper.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using game::JsonHelper;
using Json = JsonHelper::Json;

template <class Read>
void ByRule(Read read, const Json& value, const char* key) {
    try {
        (void)read(value, key);
    } catch (const game::MalformedReply& e) {
        fuzz::CheckReason(e.what());
    }
}

void ReadEveryWay(const Json& value, const char* key) {
    ByRule(JsonHelper::ReadText, value, key);
    ByRule(JsonHelper::ReadFlag, value, key);
    try {
        const int n = JsonHelper::ReadInteger(value, key);
        if (value.is_string())
            fuzz::Check(JsonHelper::ParseInt32(value.get<std::string>()) == n, "an integer text reads as parsed");
    } catch (const game::MalformedReply& e) {
        fuzz::CheckReason(e.what());
    }
    try {
        (void)JsonHelper::ReadStrictFlag(value, key);
        fuzz::Check(value.is_boolean(), "a strict flag is a boolean only");
    } catch (const game::MalformedReply& e) {
        fuzz::CheckReason(e.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetStderr(false), true);
    (void)quiet;
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::optional<Json> result;
    if (data[0] & 1) {
        result = Json{{"success", false}, {"message", rest}, {"remainingCoin", rest}};
    } else {
        Json parsed = Json::parse(rest, nullptr, false);
        if (parsed.is_discarded()) return 0;
        result = std::move(parsed);
    }

    // The rules on their own hold for any value, the reply map's or not.
    if (result->is_object())
        for (const auto& item : result->items()) ReadEveryWay(item.value(), item.key().c_str());

    const std::optional<Json> reply = JsonHelper::ParseToDictionary(result);
    if (!reply) return 0;
    fuzz::Check(reply->is_object(), "a reply is a map");
    for (const char* key : {"success", "message", "remainingCoin", "coin", "absent"}) {
        try {
            ReadEveryWay(JsonHelper::Required(*reply, key), key);
        } catch (const game::MalformedReply& e) {
            fuzz::CheckReason(e.what());
        }
    }
    for (const auto& item : reply->items()) {
        ReadEveryWay(item.value(), item.key().c_str());
        if (item.value().is_array())
            for (const Json& element : item.value()) ReadEveryWay(element, item.key().c_str());
    }
    return 0;
}
