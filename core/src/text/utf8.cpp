/*
 * Encodes code points as UTF-8, and counts and validates UTF-8 text. Validation alternates two
 * steps: skip_ascii jumps over plain bytes, then decode_utf8_at checks the one sequence found
 * there.
 */
#include "tessholm/text/utf8.h"

#include <cstdint>
#include <cstring>

namespace tessholm {

// The lead byte's high bits tell the sequence length and each later byte carries six bits: U+00E4
// becomes 0xC3 0xA4.
void append_utf8(char32_t code_point, std::string& out) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        const char bytes[2] = {static_cast<char>(0xC0 | (code_point >> 6)),
                               static_cast<char>(0x80 | (code_point & 0x3F))};
        out.append(bytes, 2);
    } else if (code_point < 0x10000) {
        const char bytes[3] = {static_cast<char>(0xE0 | (code_point >> 12)),
                               static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)),
                               static_cast<char>(0x80 | (code_point & 0x3F))};
        out.append(bytes, 3);
    } else {
        const char bytes[4] = {
            static_cast<char>(0xF0 | (code_point >> 18)), static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)), static_cast<char>(0x80 | (code_point & 0x3F))};
        out.append(bytes, 4);
    }
}

std::size_t skip_ascii(std::string_view bytes, std::size_t pos) {
    // Eight bytes at a time while none has its high bit set: most bytes of
    // German text are ASCII (bench/terms_bench.cpp BM_ToLower).
    constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;
    while (pos + 8 <= bytes.size()) {
        std::uint64_t word;
        // Copied because pos need not be aligned for a 64-bit read; the mask test holds in either
        // byte order.
        std::memcpy(&word, bytes.data() + pos, sizeof word);
        // One of these eight bytes is not ASCII; the byte loop below finds which.
        if (word & HIGH_BITS) break;
        pos += 8;
    }
    while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) < 0x80) ++pos;
    return pos;
}

std::size_t code_point_count(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        // A valid sequence has exactly one byte that is no continuation byte, so nothing needs
        // decoding.
        if (!is_utf8_continuation_byte(c)) {
            ++count;
        }
    }
    return count;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (true) {
        pos = skip_ascii(bytes, pos);
        if (pos == bytes.size()) return true;
        const Utf8Sequence sequence = decode_utf8_at(bytes, pos);
        if (sequence.length == 0) return false;
        pos += sequence.length;
    }
}

}  // namespace tessholm
