/*
 * Turns passwords into salted PBKDF2 strings, checks passwords against them, and makes random hex
 * ids. Make draws a salt, derives a key and joins the iteration count, salt and key into one
 * string; Verify splits that string and derives again with the same salt and count. Since the
 * count travels with each hash, changing the setting leaves older hashes verifiable.
 */
#include "server/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace server {

namespace {

// Accepts just the lowercase digits that Hex writes: "3f" becomes 3 * 16 + 15 = 63. Empty input
// succeeds with no bytes, and after a failure `out` may hold the bytes decoded so far.
bool FromHex(const std::string& s, std::vector<unsigned char>& out) {
    if (s.size() % 2) return false;
    out.clear();
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = nib(s[i]), lo = nib(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

std::vector<unsigned char> Derive(const std::string& password, const std::vector<unsigned char>& salt,
                                  int iterations) {
    std::vector<unsigned char> key(32);
    // OpenSSL returns 1 on success; anything else throws, so a zero-filled key is never stored or
    // compared.
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(key.size()),
                          key.data()) != 1)
        throw std::runtime_error("password hashing failed");
    return key;
}

}  // namespace

std::string PasswordHash::Hex(const unsigned char* p, size_t n) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += kHex[p[i] >> 4];
        out += kHex[p[i] & 0xf];
    }
    return out;
}

std::string PasswordHash::RandomHex(size_t bytes) {
    std::vector<unsigned char> b(bytes);
    // Throwing here keeps a failed generator from yielding predictable salts or ids.
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) throw std::runtime_error("no random bytes");
    return PasswordHash::Hex(b.data(), b.size());
}

std::string PasswordHash::Make(const std::string& password, int iterations) {
    std::vector<unsigned char> salt;
    FromHex(RandomHex(16), salt);
    auto key = Derive(password, salt, iterations);
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + PasswordHash::Hex(salt.data(), salt.size()) + "$" +
           PasswordHash::Hex(key.data(), key.size());
}

bool PasswordHash::Verify(const std::string& password, const std::string& stored) {
    const std::string prefix = "pbkdf2-sha256$";
    if (stored.rfind(prefix, 0) != 0) return false;
    size_t a = prefix.size();
    // With "pbkdf2-sha256$1000$...", a is 14 and b is 18, so the count is the 4 characters from
    // 14.
    size_t b = stored.find('$', a);
    if (b == std::string::npos) return false;
    size_t c = stored.find('$', b + 1);
    if (c == std::string::npos) return false;
    int iterations = 0;
    try {
        iterations = std::stoi(stored.substr(a, b - a));
    } catch (...) {
        return false;
    }
    // The upper bound limits how long one damaged row can keep the derivation running.
    if (iterations < 1 || iterations > 10000000) return false;
    std::vector<unsigned char> salt, expected;
    // The size test also guards the comparison below, which reads 32 bytes from `expected`.
    if (!FromHex(stored.substr(b + 1, c - b - 1), salt) || !FromHex(stored.substr(c + 1), expected) ||
        expected.size() != 32 || salt.empty())
        return false;
    auto key = Derive(password, salt, iterations);
    return CRYPTO_memcmp(key.data(), expected.data(), key.size()) == 0;
}

}  // namespace server
