/*
 * Parses a flat JSON object into a key-to-text map, all or nothing, and looks texts up in it.
 * Failures go through one path that empties the map and writes the reason.
 */
#include "engine/l10n/StringTable.h"

#include <nlohmann/json.hpp>

#include "engine/core/Format.h"

namespace engine {

bool StringTable::LoadFromString(std::string_view text, const std::string& sourceName, std::string* error) {
    entries_.clear();
    auto fail = [&](const std::string& reason) {
        entries_.clear();
        // Keys and the parser's text come from the file: one printable line.
        if (error) *error = Format::OneLine(sourceName + ": " + reason);
        return false;
    };
    // Ordered, so entries are checked in file order and the first bad value in the file is the one
    // reported.
    nlohmann::ordered_json root;
    try {
        root = nlohmann::ordered_json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        return fail("parse error at byte " + std::to_string(e.byte) + ": " + e.what());
    } catch (const std::exception& e) {
        return fail(std::string("parse error: ") + e.what());
    }
    if (!root.is_object()) return fail("a string table must be a JSON object of key -> text");
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!it.value().is_string()) return fail("the value of key \"" + it.key() + "\" is not a string");
        entries_[it.key()] = it.value().get<std::string>();
    }
    return true;
}

// Null means no such key, while an empty text gives a valid pointer. The pointer survives other
// insertions, but not clearing the table.
const std::string* StringTable::Find(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace engine
