// The SHA-256 digest behind record ids and topic ids.
#include "tessholm/text/text.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace tessholm {

std::string sha256_hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digest_length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &digest_length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 konnte nicht berechnet werden");
    }
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * digest_length);
    for (unsigned int i = 0; i < digest_length; ++i) {
        hex.push_back(HEX_DIGITS[digest[i] >> 4]);
        hex.push_back(HEX_DIGITS[digest[i] & 0x0F]);
    }
    return hex;
}

}  // namespace tessholm
