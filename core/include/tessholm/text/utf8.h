// The one UTF-8 decoder and encoder of the program. Well-formed means the
// Unicode Standard's table of well-formed byte sequences (table 3-7): no
// overlong forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessholm {

// U+FFFD, which stands for every malformed sequence that gets replaced.
inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;
inline constexpr std::string_view REPLACEMENT_CHARACTER_UTF8 = "\xEF\xBF\xBD";

struct Utf8Sequence {
    char32_t code_point = 0;
    std::size_t length = 0;  // 0: the bytes at this position are not well-formed UTF-8
    // When length is 0: the bytes of the maximal ill-formed subpart (at least
    // 1), which one U+FFFD replaces and after which decoding resumes.
    std::size_t malformed_length = 0;
};

// A byte that continues a sequence (10xxxxxx) and starts no code point.
constexpr bool is_utf8_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Decodes the sequence starting at bytes[pos] (pos < bytes.size()). Inline:
// the JSON codec and the page decoder call it for every non-ASCII character.
inline Utf8Sequence decode_utf8_at(std::string_view bytes, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t code_point = 0;
    // The bounds of the second byte exclude overlong forms, surrogates and
    // values above U+10FFFF.
    unsigned char second_min = 0x80;
    unsigned char second_max = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        if (lead == 0xE0) second_min = 0xA0;
        if (lead == 0xED) second_max = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        if (lead == 0xF0) second_min = 0x90;
        if (lead == 0xF4) second_max = 0x8F;
    } else {
        return {0, 0, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        // A sequence breaks off at the end or at the first byte outside the
        // bounds; that byte then starts anew.
        if (pos + i >= bytes.size()) return {0, 0, i};
        const unsigned char next = byte(pos + i);
        const unsigned char min = i == 1 ? second_min : 0x80;
        const unsigned char max = i == 1 ? second_max : 0xBF;
        if (next < min || next > max) return {0, 0, i};
        code_point = (code_point << 6) | (next & 0x3F);
    }
    return {code_point, length};
}

// Appends a Unicode scalar value (no surrogates, at most U+10FFFF).
void append_utf8(char32_t code_point, std::string& out);

// UTF-16 surrogates, as escapes and converters hand them over: a high and a
// low one in a row stand for one code point; on their own they stand for none.
constexpr bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool is_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
constexpr char32_t code_point_of_surrogates(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The first position at or after pos that holds a non-ASCII byte, or bytes.size().
std::size_t skip_ascii(std::string_view bytes, std::size_t pos);

// Number of code points in valid UTF-8 text.
std::size_t code_point_count(std::string_view text);

// True when the bytes are well-formed UTF-8 (no surrogates, no overlongs).
bool is_valid_utf8(std::string_view bytes);

}  // namespace tessholm
