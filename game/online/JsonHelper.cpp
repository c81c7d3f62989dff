/*
 * Reads loosely typed reply values into C++ types by fixed rules. A reply is first reduced to an
 * object by ParseToDictionary; its values then go through the Read functions, which return a value
 * or end in Reject. Reject throws MalformedReply with the key and value printed by Shown, so
 * callers need a try block around their reads.
 */
#include "game/online/JsonHelper.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace game {

namespace {

// A double holds both limits exactly, so the range comparison loses nothing.
constexpr double kIntMin = static_cast<double>(std::numeric_limits<int>::min());
constexpr double kIntMax = static_cast<double>(std::numeric_limits<int>::max());

// Being noreturn, it lets the readers end in a call to it without a return value.
[[noreturn]] void Reject(std::string_view key, const JsonHelper::Json& value, std::string_view rule) {
    // The key can be a peer's too: it is quoted the way a value is, so that
    // control bytes and long keys still give one short printable line.
    throw MalformedReply("reply value " + JsonHelper::Shown(JsonHelper::Json(std::string(key))) + " " +
                         JsonHelper::Shown(value) + " is not " + std::string(rule));
}

// Folds ASCII letters only, independent of the locale; other bytes pass unchanged.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::optional<JsonHelper::Json> JsonHelper::ParseToDictionary(const std::optional<Json>& data) {
    if (!data) return std::nullopt;
    try {
        // This dump is the strict one: it throws on text that is not UTF-8, and the catch below
        // turns that into no reply.
        const std::string text = data->dump();
        Json value = Json::parse(text);
        if (!value.is_object()) return std::nullopt;
        return value;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Reply could not be read: ") + e.what());
        return std::nullopt;
    }
}

std::string JsonHelper::Shown(const Json& value) {
    // Text values from a store or a peer may hold any bytes: the strict
    // encoder would throw on them, and a long value would flood the log.
    return engine::Format::OneLine(value.dump(-1, ' ', false, Json::error_handler_t::replace),
                                   engine::Format::kEchoBytes);
}

std::optional<int> JsonHelper::RoundToInt32(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
    // The range is checked after rounding, since converting an out-of-range double to int is
    // undefined. 2147483647.4 rounds to 2147483647 and is kept; 2147483647.5 rounds to 2147483648
    // and gives none.
    if (rounded < kIntMin || rounded > kIntMax) return std::nullopt;
    return static_cast<int>(rounded);
}

std::optional<int> JsonHelper::ParseInt32(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars takes a minus sign but no plus, so the plus is removed here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping before the end means trailing characters, as in "12a"; a number too large for int
    // comes back as an error code.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string JsonHelper::ReadText(const Json& value, std::string_view key) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_number_integer()) return value.dump();
    if (value.is_number_float()) return engine::Format::Shortest(value.get<double>());
    Reject(key, value, "a text");
}

int JsonHelper::ReadInteger(const Json& value, std::string_view key) {
    if (value.is_null()) return 0;
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    // Must come before the is_number_integer test, which is true for unsigned values too:
    // 18446744073709551615 read as int64 would become -1 and pass the range check.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) Reject(key, value, "a 32-bit integer");
        return static_cast<int>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            Reject(key, value, "a 32-bit integer");
        return static_cast<int>(v);
    }
    if (value.is_number_float()) {
        auto v = RoundToInt32(value.get<double>());
        if (!v) Reject(key, value, "a 32-bit integer");
        return *v;
    }
    if (value.is_string()) {
        auto v = ParseInt32(value.get<std::string>());
        if (!v) Reject(key, value, "an integer text");
        return *v;
    }
    Reject(key, value, "an integer");
}

bool JsonHelper::ReadFlag(const Json& value, std::string_view key) {
    if (value.is_null()) return false;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0.0;
    if (value.is_string()) {
        // Any other text, "1" included, falls through to Reject.
        const std::string text = Lower(value.get<std::string>());
        if (text == "true") return true;
        if (text == "false") return false;
    }
    Reject(key, value, "a flag");
}

bool JsonHelper::ReadStrictFlag(const Json& value, std::string_view key) {
    if (value.is_boolean()) return value.get<bool>();
    Reject(key, value, "a boolean");
}

const JsonHelper::Json& JsonHelper::Required(const Json& map, std::string_view key) {
    // On a value that is not an object find also gives end(), so that case is reported as a
    // missing key. The returned reference points into `map`, which must outlive it.
    auto it = map.find(std::string(key));
    if (it == map.end()) throw MalformedReply("reply has no " + Shown(Json(std::string(key))));
    return *it;
}

}  // namespace game
