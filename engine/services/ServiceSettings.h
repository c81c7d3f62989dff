#pragma once
// The local services' settings file in the data directory
// ("services-settings.json", readable by the user alone): values such as the
// developer test account's password, generated on first use on a fresh
// machine so that no secret is written in code.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class ServiceSettings {
public:
    ServiceSettings() = delete;

    static constexpr const char* kFileName = "services-settings.json";

    static std::optional<std::string> Get(const std::filesystem::path& dataDir, const std::string& key);
    // Any JSON value under `key`, or none.
    static std::optional<nlohmann::ordered_json> GetValue(const std::filesystem::path& dataDir, const std::string& key);
    // The stored value of `key`, or make()'s value, stored first (the file is
    // rewritten atomically with mode 0600; other keys are kept). When the file
    // cannot be written the made value is returned and the failure logged.
    static std::string GetOrCreate(const std::filesystem::path& dataDir, const std::string& key,
                                   const std::function<std::string()>& make);
    // `bytes` bytes of the system's entropy source as lowercase hex.
    static std::string RandomSecret(size_t bytes = 18);
};

// The developer test account. The environment (RUNNER_DEV_EMAIL and
// RUNNER_DEV_PASSWORD) wins; otherwise the settings file, where a missing
// password is generated and kept on first use.
struct DeveloperAccount {
    std::string email;
    std::string password;

    static constexpr const char* kDefaultEmail = "developer@runner.local";
    static DeveloperAccount Load(const std::filesystem::path& dataDir);
};

}  // namespace engine
