// The SHA-256 digest behind record ids and topic ids: OpenSSL's libcrypto, on
// Windows the system's BCrypt (no OpenSSL to ship).
#include "tessholm/text/text.h"

#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <bcrypt.h>
#else
// The one-call digest without OpenSSL's provider machinery, whose set-up
// costs a run that only needs topic ids two mebibytes and milliseconds.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>
#endif

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tessholm {
namespace {

using Digest = std::array<unsigned char, 32>;

[[noreturn]] void fail() { throw std::runtime_error("SHA-256 konnte nicht berechnet werden"); }

#ifdef _WIN32
Digest sha256(std::string_view bytes) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) fail();
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool hashed = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    Digest digest{};
    // BCryptHashData takes at most a ULONG of bytes at a time.
    while (hashed && !bytes.empty()) {
        const auto chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1UL << 30));
        auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
        hashed = BCRYPT_SUCCESS(BCryptHashData(hash, data, chunk, 0));
        bytes.remove_prefix(chunk);
    }
    hashed = hashed && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    if (hash != nullptr) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!hashed) fail();
    return digest;
}
#else
Digest sha256(std::string_view bytes) {
    Digest digest{};
    SHA256_CTX context;
    if (SHA256_Init(&context) != 1 || SHA256_Update(&context, bytes.data(), bytes.size()) != 1 ||
        SHA256_Final(digest.data(), &context) != 1) {
        fail();
    }
    return digest;
}
#endif

}  // namespace

std::string sha256_hex(std::string_view bytes) {
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * Digest{}.size());
    for (unsigned char byte : sha256(bytes)) {
        hex.push_back(HEX_DIGITS[byte >> 4]);
        hex.push_back(HEX_DIGITS[byte & 0x0F]);
    }
    return hex;
}

}  // namespace tessholm
