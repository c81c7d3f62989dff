#pragma once
// The sign-in sessions of the shared services: a sign-in hands out a token of
// 32 random bytes (OpenSSL), and only its SHA-256 is kept, with the account and
// the expiry, in the services' own SQLite file. A request names its account by
// that token alone. The live sessions are also held in memory (loaded at
// start), so checking a request's token needs no store access. The store
// work (Issue, Revoke) runs on the store's writer, inside its transaction;
// the sessions in memory change only once that is committed (Open, Forget).
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/Database.h"

namespace services {

class SessionTokens {
public:
    SessionTokens(server::Database& db, std::chrono::seconds lifetime);

    struct Session {
        std::string token;  // the clear token, handed to the client only
        std::string hash;
        std::string uid;
        long long expires = 0;  // unix seconds
    };
    // A new session for the account written to the store, with the rows of
    // sessions past their end dropped.
    Session Issue(const std::string& uid);
    // The issued session once committed: its token now names its account.
    void Open(const Session& session);
    // The account of a live token; none for an unknown or expired one. Safe
    // from any thread without the store's lock.
    std::optional<std::string> Account(const std::string& token);
    // A session's row removed from the store; Forget ends it once committed.
    void Revoke(const std::string& token);
    void Forget(const std::string& token);
    std::chrono::seconds lifetime() const { return lifetime_; }

    static std::string Hash(const std::string& token);

private:
    struct Live {
        std::string uid;
        long long expires = 0;  // unix seconds
    };
    server::Database& db_;
    std::chrono::seconds lifetime_;
    std::mutex mutex_;                             // guards live_
    std::unordered_map<std::string, Live> live_;   // token hash -> session, as in the file
};

}  // namespace services
