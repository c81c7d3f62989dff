/*
 * Keeps sign-in sessions in a table that survives restarts and in the map live_, which answers
 * Account. After construction, Issue and Revoke touch only the table, and Open and Forget only the
 * map, so the caller has to pair them: Issue then Open, Revoke then Forget. Both are keyed by the
 * token's hash.
 */
#include "apps/services/SessionTokens.h"

#include <openssl/evp.h>

#include "server/PasswordHash.h"

namespace services {

namespace {

long long NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

SessionTokens::SessionTokens(server::Database& db, std::chrono::seconds lifetime) : db_(db), lifetime_(lifetime) {
    db_.Exec(
        "CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY, uid TEXT NOT NULL,"
        " expires INTEGER NOT NULL);");
    // Sessions outlive a restart: the live ones come back from the file.
    auto& s = db_.Prepare("SELECT token_hash, uid, expires FROM sessions WHERE expires > ?").Bind(1, NowSeconds());
    while (s.Step()) live_[s.Text(0)] = Live{s.Text(1), s.Int(2)};
    s.Reset();
}

std::string SessionTokens::Hash(const std::string& token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(token.data(), token.size(), digest, &len, EVP_sha256(), nullptr);
    return server::PasswordHash::Hex(digest, len);
}

SessionTokens::Session SessionTokens::Issue(const std::string& uid) {
    Session made{server::PasswordHash::RandomHex(32), "", uid, 0};
    made.hash = Hash(made.token);
    const long long now = NowSeconds();
    made.expires = now + lifetime_.count();
    // The clean-up and the new row take effect together; without the Commit below neither would be
    // kept.
    server::Database::Transaction tx(db_);
    // Sessions past their end are of no use to anyone: dropped as new ones come.
    db_.Prepare("DELETE FROM sessions WHERE expires <= ?").Bind(1, now).Run();
    db_.Prepare("INSERT INTO sessions (token_hash, uid, expires) VALUES (?, ?, ?)")
        .Bind(1, made.hash)
        .Bind(2, uid)
        .Bind(3, made.expires)
        .Run();
    tx.Commit();
    return made;
}

void SessionTokens::Open(const Session& session) {
    const long long now = NowSeconds();
    std::lock_guard<std::mutex> lock(mutex_);
    // Uses the same limit as the DELETE in Issue: a session whose expiry equals now is already
    // over.
    std::erase_if(live_, [now](const auto& entry) { return entry.second.expires <= now; });
    live_[session.hash] = Live{session.uid, session.expires};
}

std::optional<std::string> SessionTokens::Account(const std::string& token) {
    // Issue makes tokens of 32 bytes in hex, which is 64 characters. Another length cannot match,
    // so it is turned away before hashing and locking.
    if (token.size() != 64) return std::nullopt;
    const std::string hash = Hash(token);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = live_.find(hash);
    // An expired session can stay in the map until the next Open clears it, so the expiry has to
    // be tested at each lookup.
    if (it == live_.end() || it->second.expires <= NowSeconds()) return std::nullopt;
    return it->second.uid;
}

void SessionTokens::Revoke(const std::string& token) {
    db_.Prepare("DELETE FROM sessions WHERE token_hash = ?").Bind(1, Hash(token)).Run();
}

void SessionTokens::Forget(const std::string& token) {
    const std::string hash = Hash(token);
    std::lock_guard<std::mutex> lock(mutex_);
    live_.erase(hash);
}

}  // namespace services
