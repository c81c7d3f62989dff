#pragma once
// The sign-in sessions of the shared services: a sign-in hands out a token of
// 32 random bytes (OpenSSL), and only its SHA-256 is kept, with the account and
// the expiry, in the services' own SQLite file. A request names its account by
// that token alone. Runs inside the caller's lock of the store.
#include <chrono>
#include <optional>
#include <string>

#include "server/Database.h"

namespace services {

class SessionTokens {
public:
    SessionTokens(server::Database& db, std::chrono::seconds lifetime);

    // A new token for the account; the clear token is returned, never stored.
    std::string Issue(const std::string& uid);
    // The account of a live token; none for an unknown or expired one.
    std::optional<std::string> Account(const std::string& token);
    void Revoke(const std::string& token);
    std::chrono::seconds lifetime() const { return lifetime_; }

    static std::string Hash(const std::string& token);

private:
    server::Database& db_;
    std::chrono::seconds lifetime_;
};

}  // namespace services
