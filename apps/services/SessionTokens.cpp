#include "apps/services/SessionTokens.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace services {

namespace {

std::string Hex(const unsigned char* p, size_t n) {
    static const char* k = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        s += k[p[i] >> 4];
        s += k[p[i] & 15];
    }
    return s;
}

long long NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

SessionTokens::SessionTokens(server::Database& db, std::chrono::seconds lifetime) : db_(db), lifetime_(lifetime) {
    db_.Exec(
        "CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY, uid TEXT NOT NULL,"
        " expires INTEGER NOT NULL);");
}

std::string SessionTokens::Hash(const std::string& token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(token.data(), token.size(), digest, &len, EVP_sha256(), nullptr);
    return Hex(digest, len);
}

std::string SessionTokens::Issue(const std::string& uid) {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for a session token");
    const std::string token = Hex(bytes, sizeof bytes);
    server::Database::Transaction tx(db_);
    // Sessions past their end are of no use to anyone: dropped as new ones come.
    db_.Prepare("DELETE FROM sessions WHERE expires <= ?").Bind(1, NowSeconds()).Run();
    db_.Prepare("INSERT INTO sessions (token_hash, uid, expires) VALUES (?, ?, ?)")
        .Bind(1, Hash(token))
        .Bind(2, uid)
        .Bind(3, NowSeconds() + lifetime_.count())
        .Run();
    tx.Commit();
    return token;
}

std::optional<std::string> SessionTokens::Account(const std::string& token) {
    if (token.size() != 64) return std::nullopt;
    auto& s = db_.Prepare("SELECT uid FROM sessions WHERE token_hash = ? AND expires > ?")
                  .Bind(1, Hash(token))
                  .Bind(2, NowSeconds());
    std::optional<std::string> uid;
    if (s.Step()) uid = s.Text(0);
    s.Reset();
    return uid;
}

void SessionTokens::Revoke(const std::string& token) {
    db_.Prepare("DELETE FROM sessions WHERE token_hash = ?").Bind(1, Hash(token)).Run();
}

}  // namespace services
