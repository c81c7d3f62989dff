/*
 * Keeps typed key-value entries in one in-memory map and moves them to and from a JSON file.
 * Lookups go through Find and changes through Put or the delete calls, and each first loads the
 * default file if none was chosen yet. Load fills the map, checking the file's kind and size and
 * the type of each entry; Save turns the map back into JSON and swaps it in through a temporary
 * file. Changes set a shared dirty flag, without which Save writes nothing.
 */
#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <system_error>
#include <variant>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
    std::map<std::string, Value, std::less<>> entries;
    std::filesystem::path file;
    bool chosen = false;  // a file was chosen (Load/SetFile) or the default loaded
    bool dirty = false;
};

Store& S() {
    static Store store;
    return store;
}

// Load sets chosen before it reads, so a default file that fails to load is not tried again on
// each access; the store just starts empty.
void EnsureLoaded() {
    if (!S().chosen) Prefs::Load(Application::dataPath() / "prefs.json");
}

// The pointer leads into the map and stays good only until that key is erased or the store is
// cleared or reloaded.
const Value* Find(std::string_view key) {
    EnsureLoaded();
    auto it = S().entries.find(key);
    return it == S().entries.end() ? nullptr : &it->second;
}

void Put(std::string_view key, Value value) {
    EnsureLoaded();
    auto& entries = S().entries;
    auto it = entries.find(key);
    if (it == entries.end()) {
        entries.emplace(std::string(key), std::move(value));
        S().dirty = true;
    } else if (it->second.index() != value.index() || it->second != value ||
               (std::holds_alternative<float>(value) &&
                std::signbit(std::get<float>(value)) != std::signbit(std::get<float>(it->second)))) {
        it->second = std::move(value);
        S().dirty = true;
    }
}

// Floats go to the file as the double nearest to their shortest text, so the
// file reads "0.2" rather than "0.20000000298023224"; reading parses that text
// back as a float.
nlohmann::json FloatToJson(float f) {
    // JSON has no numbers for these, and the library would write null, which JsonToFloat refuses
    // on the next load.
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0.0;
    std::from_chars(buf, res.ptr, d);
    return d;
}

bool JsonToFloat(const nlohmann::json& v, float& out) {
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "NaN") out = std::numeric_limits<float>::quiet_NaN();
        else if (s == "Infinity") out = std::numeric_limits<float>::infinity();
        else if (s == "-Infinity") out = -std::numeric_limits<float>::infinity();
        else return false;
        return true;
    }
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    float f = 0.f;
    auto parsed = std::from_chars(buf, res.ptr, f);
    // from_chars leaves f at 0 when the number does not fit a float, so the cast decides: 1e300
    // becomes infinity, 1e-60 becomes 0.
    if (parsed.ec == std::errc::result_out_of_range) f = static_cast<float>(d);
    out = f;
    return true;
}

bool ParseEntry(const nlohmann::json& entry, Value& out) {
    if (!entry.is_object()) return false;
    auto type = entry.find("type");
    auto value = entry.find("value");
    if (type == entry.end() || value == entry.end() || !type->is_string()) return false;
    const auto& t = type->get_ref<const std::string&>();
    if (t == "int") {
        if (!value->is_number_integer()) return false;
        const auto i = value->get<long long>();
        // Without this check 3000000000 would wrap to -1294967296 in the cast.
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (t == "float") {
        float f = 0.f;
        if (!JsonToFloat(*value, f)) return false;
        out = f;
        return true;
    }
    if (t == "string") {
        if (!value->is_string()) return false;
        out = value->get<std::string>();
        return true;
    }
    return false;
}

// The next Save that writes replaces the original, so this copy preserves what could not be read.
// An earlier .bad file is overwritten, and a failed copy is only logged.
void KeepBadCopy(const std::filesystem::path& file) {
    std::filesystem::path bad = file;
    bad += ".bad";
    std::error_code ec;
    std::filesystem::copy_file(file, bad, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) Log::Warning("Prefs: could not keep a copy of " + file.string() + ": " + ec.message());
}

enum class ReadResult { Read, Missing, NotAFile, TooLarge, Failed };

// Reads the store's file into `text`: only a regular file (a FIFO would block
// start-up, a link to a device could be endless), at most kMaxFileBytes. The
// file is opened without blocking and checked on the open descriptor.
ReadResult ReadStoreFile(const std::filesystem::path& file, std::string& text) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // A missing parent folder also gives ENOENT, so a first run counts as Missing; a denied
    // permission counts as Failed.
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return ReadResult::Failed;
    if (!S_ISREG(st.st_mode)) return ReadResult::NotAFile;
    if (st.st_size > static_cast<off_t>(Prefs::kMaxFileBytes)) return ReadResult::TooLarge;
    text.clear();
    text.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadResult::Failed;
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (text.size() + static_cast<size_t>(n) > Prefs::kMaxFileBytes) return ReadResult::TooLarge;
        text.append(buf, static_cast<size_t>(n));
    }
    return ReadResult::Read;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool Prefs::HasKey(std::string_view key) { return Find(key) != nullptr; }

// Types are not converted: a key holding the float 3 gives defaultValue here, even though HasKey
// is true for it.
int Prefs::GetInt(std::string_view key, int defaultValue) {
    const Value* v = Find(key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : defaultValue;
}
void Prefs::SetInt(std::string_view key, int value) { Put(key, value); }

float Prefs::GetFloat(std::string_view key, float defaultValue) {
    const Value* v = Find(key);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : defaultValue;
}
void Prefs::SetFloat(std::string_view key, float value) { Put(key, value); }

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    const Value* v = Find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string(defaultValue);
}
void Prefs::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

void Prefs::DeleteKey(std::string_view key) {
    EnsureLoaded();
    auto it = S().entries.find(key);
    if (it == S().entries.end()) return;
    S().entries.erase(it);
    S().dirty = true;
}

void Prefs::DeleteAll() {
    EnsureLoaded();
    if (S().entries.empty()) return;
    S().entries.clear();
    S().dirty = true;
}

// Resets the store before reading, so unsaved changes are dropped and each early return leaves an
// empty, clean store tied to the new file.
bool Prefs::Load(const std::filesystem::path& file) {
    Store& s = S();
    s.entries.clear();
    s.file = file;
    s.chosen = true;
    s.dirty = false;

    std::string text;
    switch (ReadStoreFile(file, text)) {
        case ReadResult::Missing: return true;
        case ReadResult::Read: break;
        case ReadResult::NotAFile:
            Log::Warning("Prefs: " + file.string() + " is not a regular file; starting with no preferences");
            return false;
        case ReadResult::TooLarge:
            Log::Warning("Prefs: " + file.string() + " is larger than " + std::to_string(kMaxFileBytes >> 20) +
                         " MiB; starting with no preferences");
            return false;
        case ReadResult::Failed:
            Log::Warning("Prefs: cannot read " + file.string() + "; starting with no preferences");
            return false;
    }
    // A sorted map (not the insertion-ordered one, whose every insert is a
    // linear search): the load stays linear in the number of entries.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    // The parser is told not to throw and gives a discarded value instead, as for an empty file. A
    // valid document whose top level is an array is refused too.
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Warning("Prefs: " + file.string() + " is not a preference file; starting with no preferences (copy kept as .bad)");
        KeepBadCopy(file);
        return false;
    }
    int skipped = 0;
    for (const auto& [key, entry] : doc.items()) {
        Value value;
        // Keys come sorted, as the store keeps them: each goes in at the end.
        if (ParseEntry(entry, value)) s.entries.emplace_hint(s.entries.end(), key, std::move(value));
        else ++skipped;
    }
    // One bad entry does not cost the others, and the load still succeeds. The copy matters
    // because the next write holds only the entries kept.
    if (skipped > 0) {
        Log::Warning("Prefs: " + file.string() + ": skipped " + std::to_string(skipped) +
                     " malformed entr" + (skipped == 1 ? "y" : "ies") + " (copy kept as .bad)");
        KeepBadCopy(file);
    }
    return true;
}

void Prefs::SetFile(const std::filesystem::path& file) {
    Store& s = S();
    s.file = file;
    s.chosen = true;
    // Entries must reach the new file even when nothing changed since the load. An empty store
    // leaves the flag as it was, so a pending deletion is still written.
    if (!s.entries.empty()) s.dirty = true;
}

const std::filesystem::path& Prefs::file() {
    EnsureLoaded();
    return S().file;
}

bool Prefs::dirty() { return S().dirty; }

bool Prefs::Save() {
    EnsureLoaded();
    Store& s = S();
    if (!s.dirty) return true;

    // Starts as an object so that an empty store is written as {}; a default-made value would be
    // written as null, which Load rejects.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : s.entries) {
        nlohmann::json entry;
        if (const int* i = std::get_if<int>(&value)) {
            entry["type"] = "int";
            entry["value"] = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            entry["type"] = "float";
            entry["value"] = FloatToJson(*f);
        } else {
            entry["type"] = "string";
            entry["value"] = std::get<std::string>(value);
        }
        doc.emplace(key, std::move(entry));
    }
    // Invalid UTF-8 in a string is replaced rather than thrown.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    const std::filesystem::path dir = s.file.has_parent_path() ? s.file.parent_path() : ".";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path tmp = s.file;
    // Being in the same folder keeps the rename within one file system; the process id keeps two
    // running processes off each other's temporary file.
    tmp += ".tmp." + std::to_string(::getpid());

    // Removes the temporary file and leaves dirty set, so a later Save tries again. Callers build
    // the reason string before the call, so the unlink cannot disturb errno first.
    auto fail = [&](const std::string& what) {
        Log::Error("Prefs: cannot save " + s.file.string() + ": " + what);
        ::unlink(tmp.c_str());
        return false;
    };
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(std::strerror(errno));
    // The data must be on disk before the rename, or a crash could leave the real name on an empty
    // or partial file.
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
        // Kept because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        return fail(std::strerror(err));
    }
    if (::close(fd) != 0) return fail(std::strerror(errno));
    if (::rename(tmp.c_str(), s.file.c_str()) != 0) return fail(std::strerror(errno));
    // Make the rename itself durable.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place by now, so a folder that cannot be opened does not fail the
    // save.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    s.dirty = false;
    return true;
}

}  // namespace engine
