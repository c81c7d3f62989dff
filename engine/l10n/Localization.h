#pragma once
// The player-facing texts in the selected language: string tables by name
// ("Menu.Labels", "ItemNames"), one per locale, read from
// <dir>/<Table>.<locale>.json (default dir: the assets' "strings" folder).
//
// Locales are "th" then "en"; "th" is selected at start until the game picks
// one (the saved preference or the language picker).
// Lookup rule: the selected locale's table, then the fallback locale's ("th",
// the language the texts are written in) when the key is missing there. An
// empty text counts as present.
// Initialisation: Initialize()/InitializationOperation() start it (loading the
// default tables unless LoadTables ran already); the operation is done at
// step 1 of the next frame, never in the frame it started. Without a World it
// completes at once.
// Main thread only. All state is static; tests call Reset().
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Format.h"
#include "engine/core/Scene.h"

namespace engine {

class Localization {
public:
    Localization() = delete;

    static const std::vector<std::string>& AvailableLocales();
    static const std::string& SelectedLocale();
    // An unknown code logs a warning and changes nothing (false). Selecting a
    // different locale invokes OnSelectedLocaleChanged with the new code.
    static bool SetSelectedLocale(std::string_view code);
    static Event<const std::string&>& OnSelectedLocaleChanged();
    static const std::string& FallbackLocale();
    // "" for no fallback; an unknown code is refused with a warning.
    static bool SetFallbackLocale(std::string_view code);

    static AsyncOperationPtr Initialize();
    static AsyncOperationPtr InitializationOperation() { return Initialize(); }
    static bool IsInitialized();

    // Loads every <Table>.<locale>.json of `dir` (replacing those tables).
    // A malformed file is logged with its name and place and leaves that
    // table empty; false if any file failed or dir cannot be read.
    static bool LoadTables(const std::string& dir);
    static std::string DefaultTableDir();
    static void SetString(std::string_view table, std::string_view locale, std::string_view key, std::string_view text);
    // Drops tables, locale choice, handlers and the initialisation.
    static void Reset();

    // The text by the lookup rule, or nullopt when missing (no log).
    static std::optional<std::string> TryGetString(std::string_view table, std::string_view key);
    // The same text where the tables keep it, or null: valid until the tables
    // change (a load, SetString or Reset).
    static const std::string* FindString(std::string_view table, std::string_view key);
    static bool HasKey(std::string_view table, std::string_view key) { return TryGetString(table, key).has_value(); }

    // The text with "{0}", "{1}" ... replaced by args (composite formatting;
    // without args the text is returned as written). A missing key gives the
    // key itself and logs one warning per table, key and locale; `found`
    // tells it apart from a text equal to its key.
    template <class... A>
    static std::string GetString(std::string_view table, std::string_view key, const A&... args) {
        return GetStringFound(table, key, nullptr, args...);
    }
    template <class... A>
    static std::string GetStringFound(std::string_view table, std::string_view key, bool* found, const A&... args) {
        auto text = TryGetString(table, key);
        if (found) *found = text.has_value();
        if (!text) {
            ReportMissing(table, key);
            return std::string(key);
        }
        if constexpr (sizeof...(A) == 0) return *text;
        else return Format::Composite(*text, args...);
    }

    // Called by the frame loop's LocalizationSystem.
    static void Tick(long long frame);

private:
    static void ReportMissing(std::string_view table, std::string_view key);
};

}  // namespace engine
