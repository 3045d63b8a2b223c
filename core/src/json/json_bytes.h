// Byte scanning shared by the JSON reader and writer: both scan strings in
// runs of plain bytes.
#pragma once

#include "tessholm/text/utf8.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tessholm::json_bytes {

// The UTF-8 sequence at p, a byte >= 0x80.
inline Utf8Sequence utf8_at(const unsigned char* p, const unsigned char* end) {
    return decode_utf8_at(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)), 0);
}

// Byte classes for the string scanners: 0 is a byte that is copied as it is.
// Reader: 1 = quotation mark, 2 = backslash, 3 = control character, 4 = non-ASCII.
// Writer: the same classes; it escapes 1 to 3 and checks 4.
struct ByteClasses {
    unsigned char table[256];
    constexpr ByteClasses() : table{} {
        for (int c = 0; c < 256; ++c) {
            unsigned char k = 0;
            if (c < 0x20) k = 3;
            else if (c == '"') k = 1;
            else if (c == '\\') k = 2;
            else if (c >= 0x80) k = 4;
            table[c] = k;
        }
    }
};
inline constexpr ByteClasses BYTE_CLASSES{};

// Skips bytes of class 0 from p, eight at a time while no other byte is in
// sight (bench/json_codec_bench.cpp BM_JsonParseStore and
// BM_JsonSerializeStore, bench/store_bench.cpp BM_LoadRecords and
// BM_SaveRecords). Returns the first byte that is not of class 0, or end.
inline const unsigned char* skip_plain(const unsigned char* p, const unsigned char* end) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        // Any byte below 0x20, equal to '"' or '\\', or with its high bit set
        // (the classic "has less" and "has zero" tests; exact about whether
        // there is such a byte in the word).
        const std::uint64_t quote = word ^ (ones * '"');
        const std::uint64_t backslash = word ^ (ones * '\\');
        const std::uint64_t special =
            (((word - ones * 0x20) & ~word) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | word) &
            highs;
        if (special != 0) break;
        p += 8;
    }
    while (p < end && BYTE_CLASSES.table[*p] == 0) ++p;
    return p;
}

}  // namespace tessholm::json_bytes
