/*
 * Turns script text into checked ScriptAction records, stopping at the first bad line. ReadFile
 * loads the text for Parse, which splits it and gives each line that is not blank to ReadLine;
 * that parses the JSON, finds the time and the single action key, and lets ReadAction fill the
 * fields this kind uses. Reasons travel back as strings, empty for success, gaining the line
 * number in Parse and the path in ReadFile. Args built here are passed on unchanged by the player,
 * so their order must match what the called operation takes.
 */
#include "apps/runner/ScriptReader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>
#include <system_error>

#include "engine/core/Format.h"

namespace runner {
namespace {

using Json = nlohmann::ordered_json;

struct KindName {
    ScriptAction::Kind kind;
    const char* name;
};
// Read in both directions: ReadLine turns a key into its kind, ScriptActionName a kind into its
// name. A new kind needs an entry here and a case in ReadAction, or its lines are refused.
constexpr KindName kKinds[] = {
    {ScriptAction::Kind::Press, "press"}, {ScriptAction::Kind::Release, "release"},
    {ScriptAction::Kind::Axis, "axis"},   {ScriptAction::Kind::Click, "click"},
    {ScriptAction::Kind::Type, "type"},   {ScriptAction::Kind::State, "state"},
    {ScriptAction::Kind::Invoke, "invoke"}, {ScriptAction::Kind::Fail, "fail"},
    {ScriptAction::Kind::Wait, "wait"},
};

// The type test must come first, as get_ref throws on a value that is not a string.
bool NonEmptyString(const Json& j) { return j.is_string() && !j.get_ref<const std::string&>().empty(); }

// Deepest nesting of arrays and objects in a JSON text, counted without
// parsing (strings skipped), stopping once past `limit`: a value nested
// thousands deep would overflow the stack of every copy, dump and
// destruction that follows.
int NestingDepth(std::string_view text, int limit) {
    // Counts brackets only, so [{"a": "[["}] gives 2. Unbalanced text is not noticed here; the
    // parser refuses it afterwards.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// A number that a float holds (an axis value).
bool FloatNumber(const Json& j) {
    // Tested as a double before anything is narrowed: 1e39 is finite as a double but beyond the
    // largest float, about 3.4e38, and is refused.
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

// Fills the action's fields from its value; returns the reason when it is malformed.
std::string ReadAction(const std::string& key, const Json& line, ScriptAction& a) {
    const Json& v = line.at(key);
    switch (a.kind) {
        case ScriptAction::Kind::Press:
        case ScriptAction::Kind::Release:
        case ScriptAction::Kind::Click:
            if (!NonEmptyString(v)) return "\"" + key + "\" must be a non-empty string";
            a.target = v.get<std::string>();
            return "";
        case ScriptAction::Kind::Axis: {
            // v is const, and operator[] on a const object needs the key to exist, so each lookup
            // here and below comes after a contains test in the same condition.
            if (!v.is_object() || !v.contains("control") || !NonEmptyString(v["control"]))
                return "\"axis\" must be {\"control\": CONTROL, \"value\": [x, y]}";
            const Json* value = v.contains("value") ? &v["value"] : nullptr;
            if (!value || !value->is_array() || value->size() != 2 || !FloatNumber((*value)[0]) ||
                !FloatNumber((*value)[1]))
                return "\"axis\" value must be [x, y] (two finite numbers)";
            a.target = v["control"].get<std::string>();
            a.x = (*value)[0].get<float>();
            a.y = (*value)[1].get<float>();
            return "";
        }
        case ScriptAction::Kind::Type:
            if (!v.is_object() || !v.contains("path") || !NonEmptyString(v["path"]) || !v.contains("text") ||
                !v["text"].is_string())
                return "\"type\" must be {\"path\": UIPATH, \"text\": TEXT}";
            a.target = v["path"].get<std::string>();
            a.text = v["text"].get<std::string>();
            return "";
        case ScriptAction::Kind::Wait: {
            // With both keys known to be present, a size of 2 means there is no other key.
            if (!v.is_object() || !v.contains("path") || !NonEmptyString(v["path"]) || !v.contains("seconds") ||
                v.size() != 2)
                return "\"wait\" must be {\"path\": UIPATH, \"seconds\": LIMIT}";
            const Json& s = v["seconds"];
            // Zero is refused and 3600 accepted. The test for a number comes first because
            // get<double> throws on a string.
            if (!s.is_number() || !std::isfinite(s.get<double>()) || s.get<double>() <= 0 || s.get<double>() > 3600)
                return "\"wait\" seconds must be a number above 0, at most 3600";
            a.target = v["path"].get<std::string>();
            a.seconds = s.get<double>();
            return "";
        }
        case ScriptAction::Kind::State:
            if (!NonEmptyString(v) && !v.is_number_integer()) return "\"state\" must be a state name or number";
            // target is always text, while args keeps the JSON type: state 3 gives target "3" and
            // args [3], so the operation can tell a number from a name.
            a.target = v.is_string() ? v.get<std::string>() : v.dump();
            a.args = Json::array({v});
            return "";
        case ScriptAction::Kind::Invoke:
            if (!NonEmptyString(v)) return "\"invoke\" must be an operation name";
            a.target = v.get<std::string>();
            // Without "args" the action keeps its default empty array.
            if (line.contains("args")) {
                if (!line["args"].is_array()) return "\"args\" must be an array";
                a.args = line["args"];
            }
            return "";
        case ScriptAction::Kind::Fail: {
            const char* shape =
                "\"fail\" must be {\"function\": NAME, \"count\": N, \"mode\": \"fail\" | \"late\" | \"lost\", "
                "\"seconds\": S}";
            if (!v.is_object() || !v.contains("function") || !NonEmptyString(v["function"]) || !v.contains("count"))
                return shape;
            // Optional keys have defaults, so a misspelt "mode" or "seconds" would otherwise pass
            // unnoticed.
            for (auto it = v.begin(); it != v.end(); ++it)
                if (it.key() != "function" && it.key() != "count" && it.key() != "mode" && it.key() != "seconds")
                    return std::string(shape) + " (unknown key \"" + it.key() + "\")";
            const Json& c = v["count"];
            // Checked as long long, so that the narrowing to int further down cannot overflow.
            if (!c.is_number_integer() || c.get<long long>() < 1 || c.get<long long>() > 1000000)
                return "\"fail\" count must be a whole number from 1";
            a.mode = "fail";
            if (v.contains("mode")) {
                if (!v["mode"].is_string()) return shape;
                a.mode = v["mode"].get<std::string>();
                if (a.mode != "fail" && a.mode != "late" && a.mode != "lost")
                    return "\"fail\" mode must be \"fail\", \"late\" or \"lost\"";
            }
            a.seconds = 0;
            if (v.contains("seconds")) {
                const Json& s = v["seconds"];
                if (!s.is_number() || !std::isfinite(s.get<double>()) || s.get<double>() < 0 || s.get<double>() > 3600)
                    return "\"fail\" seconds must be a number from 0 to 3600";
                a.seconds = s.get<double>();
            }
            // Only the presence of the key is required; a delay of 0 is accepted for "late".
            if (a.mode == "late" && !v.contains("seconds")) return "\"fail\" mode \"late\" needs \"seconds\"";
            a.target = v["function"].get<std::string>();
            a.count = c.get<int>();
            // The order Functions.FailNext takes: {"function": "f", "count": 2} gives "f", 2,
            // "fail" and 0.
            a.args = Json::array({a.target, a.count, a.mode, a.seconds});
            return "";
        }
    }
    return "unknown action";
}

// Expects a fresh action, since fields its kind does not use are left as they were. previousT is
// the time of the last accepted line; an equal time is allowed, so several lines can share one
// moment.
std::string ReadLine(const std::string& text, double previousT, ScriptAction& a) {
    // Has to come before the parse, as the parsed value would already carry the nesting. Exactly
    // kMaxDepth levels still pass.
    if (NestingDepth(text, ScriptReader::kMaxDepth) > ScriptReader::kMaxDepth)
        return "nested deeper than " + std::to_string(ScriptReader::kMaxDepth) + " levels";
    Json line;
    try {
        // A number such as 1e999 throws out_of_range, which derives from Json::exception, so its
        // handler must stand first.
        line = Json::parse(text);
    } catch (const Json::out_of_range&) {
        return "a number beyond the range of a double";
    } catch (const Json::exception& e) {
        // The library's text quotes what it read last: cut and escaped.
        std::string what = e.what();
        // Drops the library's bracketed prefix. That prefix spells parse_error with an underscore,
        // so the search finds the readable part behind it.
        auto colon = what.find("parse error");
        return "not valid JSON (" + engine::Format::Echo(colon == std::string::npos ? what : what.substr(colon)) +
               ")";
    }
    if (!line.is_object()) return "must be a JSON object";
    if (!line.contains("t")) return "no \"t\"";
    const Json& t = line["t"];
    if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() < 0)
        return "\"t\" must be a number of seconds, not negative";
    a.t = t.get<double>();
    if (a.t < previousT) return "\"t\" " + t.dump() + " is before the previous line's";

    std::string actionKey;
    // Any key besides "t" and "args" must name an action, and only one may do so; key order does
    // not matter. Thus "press" together with "click" is refused, as is a stray "note".
    for (auto& [key, value] : line.items()) {
        if (key == "t" || key == "args") continue;
        bool known = false;
        for (auto& k : kKinds)
            if (key == k.name) {
                known = true;
                a.kind = k.kind;
            }
        if (!known) return "unknown action " + engine::Format::Quoted(key);
        if (!actionKey.empty()) return "two actions (\"" + actionKey + "\" and \"" + key + "\")";
        actionKey = key;
    }
    if (actionKey.empty()) return "no action";
    // Checked after the loop, because "args" may stand before the action key.
    if (line.contains("args") && a.kind != ScriptAction::Kind::Invoke) return "\"args\" belongs to \"invoke\"";
    std::string reason = ReadAction(actionKey, line, a);
    // Moved last, since ReadAction reads from line and copies what it needs into the action.
    if (reason.empty()) a.source = std::move(line);
    return reason;
}

}  // namespace

// Returns a string literal that the caller must not free, or "?" for a kind outside the table.
const char* ScriptActionName(ScriptAction::Kind kind) {
    for (auto& k : kKinds)
        if (k.kind == kind) return k.name;
    return "?";
}

// Results gather in a local list, so *actions is untouched on failure and replaced, not extended,
// on success. Both pointers may be null. Text without any action succeeds with an empty list.
bool ScriptReader::Parse(const std::string& text, std::vector<ScriptAction>* actions, std::string* error) {
    std::vector<ScriptAction> out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    double previousT = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // getline splits at \n only, so files with Windows line ends leave a \r here.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // Blank lines have already been counted, so reported numbers match the file.
        if (raw.find_first_not_of(" \t") == std::string::npos) continue;
        ScriptAction a;
        a.line = lineNo;
        std::string reason;
        try {
            reason = ReadLine(raw, previousT, a);
        } catch (const std::exception& e) {
            // Catches what ReadLine does not handle itself, so such an error also becomes a reason
            // with its line number.
            reason = engine::Format::Echo(e.what());
        }
        if (!reason.empty()) {
            if (error) *error = "line " + std::to_string(lineNo) + ": " + reason;
            return false;
        }
        previousT = a.t;
        out.push_back(std::move(a));
    }
    if (actions) *actions = std::move(out);
    return true;
}

bool ScriptReader::ReadFile(const std::string& path, std::vector<ScriptAction>* actions, std::string* error) {
    // A folder opens as an empty stream and would read as an empty script.
    std::error_code ec;
    // The error_code overload does not throw; for a missing path it gives false, and the failed
    // open below reports it.
    if (std::filesystem::is_directory(path, ec)) {
        if (error) *error = "script " + path + " is a folder, not a script file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read script " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string reason;
    // A local reason is used because error may be null. Parse begins its text with "line N: ",
    // which completes the message after the path.
    if (!Parse(text.str(), actions, &reason)) {
        if (error) *error = "script " + path + " " + reason;
        return false;
    }
    return true;
}

}  // namespace runner
