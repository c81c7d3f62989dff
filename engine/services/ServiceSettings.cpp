/*
 * Keeps settings as one JSON object in a file that is read afresh on each lookup, with nothing
 * cached in memory. GetOrCreate adds a missing key to the object it has read and writes the whole
 * object back, which is how the other keys survive. DeveloperAccount::Load puts environment
 * variables in front of those stored values.
 */
#include "engine/services/ServiceSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

nlohmann::ordered_json ReadFile(const fs::path& file) {
    std::ifstream in(file);
    // A file that cannot be opened, as on first use, counts as empty without a warning.
    if (!in) return nlohmann::ordered_json::object();
    // The false argument makes a syntax error yield a discarded value instead of an exception.
    auto j = nlohmann::ordered_json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Warning("The services settings file " + file.string() + " cannot be read; its values are made anew");
        return nlohmann::ordered_json::object();
    }
    return j;
}

bool WriteFile(const fs::path& file, const nlohmann::ordered_json& j) {
    std::error_code ec;
    // The error code is not checked here: if the directory is missing, the open below fails.
    fs::create_directories(file.parent_path(), ec);
    // The temporary file sits beside the target, so the rename stays within one directory and
    // replaces the old file in one step.
    const fs::path tmp = file.string() + ".tmp";
    // Created 0600 from the start: the secret is never readable by others,
    // not even for the moment between writing and renaming.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    const std::string text = j.dump(2) + "\n";
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The system call stands before "&& ok" so that it runs even after an earlier failure;
    // otherwise the descriptor could stay open. Syncing before the rename keeps the final name
    // from pointing at data not yet flushed.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> ServiceSettings::Get(const fs::path& dataDir, const std::string& key) {
    auto j = ReadFile(dataDir / kFileName);
    auto it = j.find(key);
    // An empty string or a value of another type counts as missing.
    if (it == j.end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<nlohmann::ordered_json> ServiceSettings::GetValue(const fs::path& dataDir, const std::string& key) {
    auto j = ReadFile(dataDir / kFileName);
    auto it = j.find(key);
    // Unlike Get, this returns whatever is stored, including null and empty strings.
    if (it == j.end()) return std::nullopt;
    return *it;
}

std::string ServiceSettings::GetOrCreate(const fs::path& dataDir, const std::string& key,
                                         const std::function<std::string()>& make) {
    const fs::path file = dataDir / kFileName;
    auto j = ReadFile(file);
    auto it = j.find(key);
    if (it != j.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
    std::string value = make();
    // This also replaces an empty or non-string value under the key.
    j[key] = value;
    // After a failed write the value lives only with the caller, and the next call runs make()
    // again.
    if (!WriteFile(file, j)) Log::Error("The services settings file " + file.string() + " cannot be written");
    return value;
}

std::string ServiceSettings::RandomSecret(size_t bytes) {
    std::random_device rd;  // the system's entropy source
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (size_t i = 0; i < bytes; ++i) {
        // One draw per byte, of which the low eight bits are kept: 0xa7 becomes "a7", and the
        // default 18 bytes give 36 characters.
        unsigned v = rd() & 0xffu;
        out += kHex[v >> 4];
        out += kHex[v & 0xfu];
    }
    return out;
}

DeveloperAccount DeveloperAccount::Load(const fs::path& dataDir) {
    DeveloperAccount a;
    const char* email = std::getenv("RUNNER_DEV_EMAIL");
    const char* password = std::getenv("RUNNER_DEV_PASSWORD");
    // With both variables set, the settings file is neither read nor created. An empty variable
    // counts as unset.
    if (email && *email && password && *password) return {email, password};
    // Each half is chosen on its own, so an email from the environment can go with a stored
    // password.
    a.email = (email && *email) ? std::string(email)
                                : ServiceSettings::GetOrCreate(dataDir, "developerEmail",
                                                               [] { return std::string(kDefaultEmail); });
    a.password = (password && *password)
                     ? std::string(password)
                     : ServiceSettings::GetOrCreate(dataDir, "developerPassword", [] { return ServiceSettings::RandomSecret(); });
    return a;
}

}  // namespace engine
