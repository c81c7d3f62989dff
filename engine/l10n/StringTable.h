#pragma once
// The texts of one string table in one locale ("Menu.Labels" in "th"),
// read from a flat JSON object of key -> UTF-8 text.
#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>

namespace engine {

class StringTable {
public:
    StringTable() = default;
    StringTable(std::string name, std::string locale) : name_(std::move(name)), locale_(std::move(locale)) {}

    // Replaces the entries. On a malformed text (JSON syntax, a root that is
    // not an object, a value that is not a string) the table is left empty
    // and false returned with "<sourceName>: <reason>" (the byte offset for a
    // syntax error, the key for a bad value).
    bool LoadFromString(std::string_view text, const std::string& sourceName, std::string* error);

    const std::string& name() const { return name_; }
    const std::string& locale() const { return locale_; }
    size_t size() const { return entries_.size(); }
    const std::string* Find(std::string_view key) const;
    void Set(std::string key, std::string text) { entries_[std::move(key)] = std::move(text); }
    void Clear() { entries_.clear(); }

private:
    std::string name_;
    std::string locale_;
    // Looked up by a view of the key, without making a string of it.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> entries_;
};

}  // namespace engine
