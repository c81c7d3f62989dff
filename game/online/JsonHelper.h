#pragma once
// Turns a server function's result into the reply map the continuations read,
// and the reading rules they read its values by. A value a rule rejects, or a
// required key that is absent, is a malformed reply (MalformedReply).
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace game {

class MalformedReply : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonHelper {
public:
    using Json = nlohmann::ordered_json;

    JsonHelper() = delete;

    // The result written as JSON text and read back: an object is the reply
    // map, anything else (or no data) is none. Errors are logged, never thrown.
    static std::optional<Json> ParseToDictionary(const std::optional<Json>& data);

    // Reading rules; `key` names the value in the error text.
    // text: a text as is, a number or flag printed; null (or a list or map) rejected.
    static std::string ReadText(const Json& value, std::string_view key);
    // integer: whole numbers in the signed 32-bit range; fractions rounded,
    // halves to even; decimal texts parsed; true 1, false 0; null 0.
    static int ReadInteger(const Json& value, std::string_view key);
    // flag: a boolean as is; a number is true when not zero; "true"/"false"
    // in any letter case; null false.
    static bool ReadFlag(const Json& value, std::string_view key);
    // strict flag: a boolean only.
    static bool ReadStrictFlag(const Json& value, std::string_view key);

    // The key's value, or MalformedReply when it is absent (a required key).
    static const Json& Required(const Json& map, std::string_view key);

    // Nearest whole number with halves to the even neighbour, when it lies in
    // the signed 32-bit range.
    static std::optional<int> RoundToInt32(double value);
    // A decimal integer text ("-12", "+7", surrounding blanks allowed) in range.
    static std::optional<int> ParseInt32(std::string_view text);

    // A value as JSON text fit for one line of a message: bytes that are not
    // UTF-8 replaced, cut after some 200 bytes. Never throws.
    static std::string Shown(const Json& value);
};

}  // namespace game
