#pragma once
// The device key-value preference store (the game's volumes, language, worn
// items, tutorial flags, HUD layout). Kept in memory; Save writes it to
// `prefs.json` in Application::dataPath() unless Load/SetFile chose another
// file. The main loop saves at exit; game code saves after the changes it must not lose.
//
// File layout: {"key": {"type": "int"|"float"|"string", "value": ...}, ...}.
// A float that is not finite is stored as the text "NaN", "Infinity" or
// "-Infinity". A Get of a missing key or of a key of another type returns the
// default. Main thread only.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
public:
    Prefs() = delete;

    // Largest preference file Load reads.
    static constexpr size_t kMaxFileBytes = size_t{64} << 20;

    static bool HasKey(std::string_view key);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0.f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the store if it changed since it was loaded or last saved:
    // a temporary file in the same folder, fsync, rename over the file.
    // Returns false (and logs an error) when the write failed; the changes
    // stay pending then.
    static bool Save();

    // Replaces the store with the content of `file`, which becomes the file
    // Save writes. Missing file: empty store. Corrupt file: a warning, an
    // empty store, a copy kept as "<file>.bad". Not a regular file (a folder,
    // a FIFO, a device), unreadable, or larger than kMaxFileBytes: a warning
    // and an empty store, no copy. The file itself is left alone until the
    // next Save that has something to write. Linear in the file's size.
    // Returns false when the file existed but could not be used.
    static bool Load(const std::filesystem::path& file);
    // Chooses the file Save writes without reading it; the store in memory is
    // kept and will be written there by the next Save.
    static void SetFile(const std::filesystem::path& file);
    static const std::filesystem::path& file();
    static bool dirty();
};

}  // namespace engine
