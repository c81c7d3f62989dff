/*
 * Keeps the string tables and the locale choice in one static State, and finds texts by table,
 * locale and key. LoadTables and SetString fill the tables; FindString tries the selected locale
 * and then the fallback, and TryGetString copies its result. Initialize hands out a single shared
 * operation, which Tick completes in a later frame when a World exists. Selecting another locale
 * changes the state first and then fires the event, so handlers already read the new language.
 */
#include "engine/l10n/Localization.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/l10n/LocalizationSystem.h"
#include "engine/l10n/StringTable.h"

namespace engine {

namespace {

const std::vector<std::string> kLocales = {"th", "en"};
const std::string kDefaultLocale = "th";

struct State {
    std::string selected = kDefaultLocale;
    std::string fallback = kDefaultLocale;
    // Key: table name + '\n' + locale.
    std::map<std::string, StringTable, std::less<>> tables;
    std::set<std::string, std::less<>> reported;
    AsyncOperationPtr init;
    long long initFrame = 0;
    bool tablesLoaded = false;
};

State& S() {
    static State state;
    return state;
}

// Kept outside State, so Reset must clear the handlers separately.
Event<const std::string&>& ChangedEvent() {
    static Event<const std::string&> e;
    return e;
}

// The newline keeps apart pairs that plain joining could merge; "Menu.Labels" and "th" become
// "Menu.Labels\nth". Lookup builds the same form by hand, so the two must match.
std::string TableKey(std::string_view table, std::string_view locale) {
    std::string k(table);
    k += '\n';
    k += locale;
    return k;
}

bool Known(std::string_view code) { return std::find(kLocales.begin(), kLocales.end(), code) != kLocales.end(); }

const std::string* Lookup(std::string_view table, std::string_view locale, std::string_view key) {
    // An empty locale means that no fallback was chosen.
    if (locale.empty()) return nullptr;
    auto& tables = S().tables;
    // The table's key is made in a buffer that keeps its capacity.
    thread_local std::string tableKey;
    tableKey.assign(table).append(1, '\n').append(locale);
    auto it = tables.find(tableKey);
    return it == tables.end() ? nullptr : it->second.Find(key);
}

void Complete(const AsyncOperationPtr& op) {
    // Set before the callback, so a handler that asks IsInitialized gets true.
    op->isDone = true;
    op->progress = 1.f;
    if (op->completed) op->completed();
}

}  // namespace

const std::vector<std::string>& Localization::AvailableLocales() { return kLocales; }
const std::string& Localization::SelectedLocale() { return S().selected; }
const std::string& Localization::FallbackLocale() { return S().fallback; }
Event<const std::string&>& Localization::OnSelectedLocaleChanged() { return ChangedEvent(); }

bool Localization::SetSelectedLocale(std::string_view code) {
    if (!Known(code)) {
        Log::Warning("Localization: locale \"" + std::string(code) + "\" not found; staying with \"" + S().selected + "\"");
        return false;
    }
    if (S().selected == code) return true;
    S().selected = std::string(code);
    // A copy, because a handler may select another locale and overwrite S().selected while this
    // event is still passing its argument.
    std::string now = S().selected;
    ChangedEvent().Invoke(now);
    return true;
}

bool Localization::SetFallbackLocale(std::string_view code) {
    if (!code.empty() && !Known(code)) {
        Log::Warning("Localization: fallback locale \"" + std::string(code) + "\" not found");
        return false;
    }
    S().fallback = std::string(code);
    return true;
}

AsyncOperationPtr Localization::Initialize() {
    State& s = S();
    // Later calls get the same operation, even when it is done, until Reset.
    if (s.init) return s.init;
    s.init = std::make_shared<AsyncOperation>();
    if (!s.tablesLoaded) LoadTables(DefaultTableDir());
    World* world = World::currentOrNull();
    if (!world) {
        Complete(s.init);
        return s.init;
    }
    world->GetSystem<LocalizationSystem>();
    // Tick needs a later frame: started in frame 10, the operation stays open if Tick runs in
    // frame 10 and completes in frame 11.
    s.initFrame = world->time().frameCount;
    return s.init;
}

bool Localization::IsInitialized() { return S().init && S().init->isDone; }

void Localization::Tick(long long frame) {
    State& s = S();
    if (s.init && !s.init->isDone && frame > s.initFrame) Complete(s.init);
}

std::string Localization::DefaultTableDir() { return std::string(RUNNER_ASSET_DIR) + "/strings"; }

bool Localization::LoadTables(const std::string& dir) {
    namespace fs = std::filesystem;
    // Set even when the load then fails, so a later Initialize does not bring in the default
    // tables after the caller picked a folder.
    S().tablesLoaded = true;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        Log::Error("Localization: string table folder \"" + dir + "\" cannot be read");
        return false;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the load and its log repeatable.
    std::sort(files.begin(), files.end());
    // Turns false for a file that cannot be read or parsed; a file skipped for its name leaves it
    // true.
    bool ok = true;
    for (const auto& file : files) {
        std::string stem = file.stem().string();  // "Menu.Labels.th"
        // The last dot splits the name, so a table name may contain dots itself. A dot at position
        // 0 would leave that name empty.
        auto dot = stem.rfind('.');
        if (dot == std::string::npos || dot == 0) {
            Log::Warning("Localization: \"" + file.string() + "\" is not named <Table>.<locale>.json; skipped");
            continue;
        }
        std::string table = stem.substr(0, dot), locale = stem.substr(dot + 1);
        if (!Known(locale)) {
            Log::Warning("Localization: \"" + file.string() + "\" has unknown locale \"" + locale + "\"; skipped");
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        StringTable loaded(table, locale);
        std::string error;
        if (!in || !loaded.LoadFromString(text.str(), file.string(), &error)) {
            Log::Error("Localization: " + (error.empty() ? file.string() + ": cannot be read" : error));
            ok = false;
        }
        // Also reached after a failure: the empty table replaces the old one, and its lookups go
        // on to the fallback locale.
        S().tables[TableKey(table, locale)] = std::move(loaded);
    }
    return ok;
}

void Localization::SetString(std::string_view table, std::string_view locale, std::string_view key,
                             std::string_view text) {
    auto& tables = S().tables;
    std::string k = TableKey(table, locale);
    auto it = tables.find(k);
    // The locale is not checked here. tablesLoaded is left alone, so a later Initialize may still
    // load the defaults and replace this table.
    if (it == tables.end()) it = tables.emplace(k, StringTable(std::string(table), std::string(locale))).first;
    it->second.Set(std::string(key), std::string(text));
}

void Localization::Reset() {
    S() = State{};
    ChangedEvent().Clear();
}

const std::string* Localization::FindString(std::string_view table, std::string_view key) {
    const State& s = S();
    const std::string* text = Lookup(table, s.selected, key);
    if (!text && s.fallback != s.selected) text = Lookup(table, s.fallback, key);
    return text;
}

std::optional<std::string> Localization::TryGetString(std::string_view table, std::string_view key) {
    const std::string* text = FindString(table, key);
    if (!text) return std::nullopt;
    return *text;
}

void Localization::ReportMissing(std::string_view table, std::string_view key) {
    std::string id = TableKey(table, S().selected) + "\n" + std::string(key);
    // insert reports false for an id seen before. The id holds the selected locale, so the same
    // key warns again after a switch.
    if (!S().reported.insert(id).second) return;
    Log::Warning("Localization: no text for key \"" + std::string(key) + "\" in table \"" + std::string(table) +
                 "\" (locale " + S().selected + ")");
}

}  // namespace engine
