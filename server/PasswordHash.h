#pragma once
// Stored password form: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>",
// a 16-byte random salt per account and a 32-byte PBKDF2-HMAC-SHA256 key.
// The password itself is never stored or logged.
#include <string>

namespace server {

class PasswordHash {
public:
    PasswordHash() = delete;

    static constexpr int kDefaultIterations = 210000;

    static std::string Make(const std::string& password, int iterations = kDefaultIterations);
    // Constant-time comparison; a malformed stored form never matches.
    static bool Verify(const std::string& password, const std::string& stored);
    // Random bytes from OpenSSL's generator, as lowercase hex.
    static std::string RandomHex(size_t bytes);
    // Bytes as lowercase hex.
    static std::string Hex(const unsigned char* bytes, size_t n);
};

}  // namespace server
