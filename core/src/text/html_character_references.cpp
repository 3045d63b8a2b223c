#include "tessholm/text/html_character_references.h"

#include <algorithm>
#include <cstdint>

#include "tessholm/text/ascii.h"
#include "tessholm/text/utf8.h"

namespace tessholm {
namespace {

constexpr char32_t BEYOND_UNICODE = 0x110000;

// Windows-1252 meanings of 0x80 to 0x9F that the HTML standard substitutes for
// those C1 controls; 0 where it substitutes nothing.
constexpr char32_t C1_REPLACEMENTS[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

bool is_noncharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool is_kept_control(char32_t c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

void append_numeric_reference(char32_t value, std::string& out) {
    if (value == 0 || value >= BEYOND_UNICODE || is_surrogate(value)) {
        append_utf8(REPLACEMENT_CHARACTER, out);
        return;
    }
    if (value >= 0x80 && value <= 0x9F && C1_REPLACEMENTS[value - 0x80] != 0) {
        append_utf8(C1_REPLACEMENTS[value - 0x80], out);
        return;
    }
    if ((is_control(value) && !is_kept_control(value)) || is_noncharacter(value)) {
        return;  // dropped
    }
    append_utf8(value, out);
}

// `rest` starts after "&#". Returns the number of bytes of `rest` consumed, or
// 0 when there are no digits (the text then stays as written).
std::size_t decode_numeric_reference(std::string_view rest, std::string& out) {
    std::size_t pos = 1;
    const bool hexadecimal = pos < rest.size() && (rest[pos] == 'x' || rest[pos] == 'X');
    if (hexadecimal) ++pos;
    const std::uint32_t base = hexadecimal ? 16 : 10;
    const std::size_t digits_start = pos;
    std::uint32_t value = 0;
    while (pos < rest.size()) {
        const int digit = hexadecimal ? hex_digit_value(rest[pos]) : (is_ascii_digit(rest[pos]) ? rest[pos] - '0' : -1);
        if (digit < 0) break;
        // Saturate: any value beyond Unicode is treated alike.
        value = std::min<std::uint32_t>(value * base + static_cast<std::uint32_t>(digit), BEYOND_UNICODE);
        ++pos;
    }
    if (pos == digits_start) {
        return 0;
    }
    if (pos < rest.size() && rest[pos] == ';') ++pos;
    append_numeric_reference(value, out);
    return pos;
}

// `rest` starts after "&" with an ASCII letter or digit. Takes the longest
// name of the table that the text begins with: a name ending in ";" can only
// be the whole run of letters and digits plus ";"; otherwise the longest
// legacy name that begins the run. Returns the bytes consumed, or 0.
std::size_t decode_named_reference(std::string_view rest, std::string& out) {
    std::size_t run = 0;
    while (run < rest.size() && is_ascii_alphanumeric(rest[run])) ++run;
    if (run < rest.size() && rest[run] == ';') {
        if (const std::string_view* characters = find_named_character_reference(rest.substr(0, run + 1))) {
            out.append(*characters);
            return run + 1;
        }
    }
    for (std::size_t length = std::min(run, LONGEST_NAME_WITHOUT_SEMICOLON); length > 0; --length) {
        if (const std::string_view* characters = find_named_character_reference(rest.substr(0, length))) {
            out.append(*characters);
            return length;
        }
    }
    return 0;
}

}  // namespace

const std::string_view* find_named_character_reference(std::string_view name) {
    const auto table = named_character_references();
    const auto found = std::lower_bound(
        table.begin(), table.end(), name,
        [](const NamedCharacterReference& entry, std::string_view wanted) { return entry.name < wanted; });
    if (found == table.end() || found->name != name) {
        return nullptr;
    }
    return &found->characters;
}

void append_decoded_character_references(std::string_view text, std::string& out) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t ampersand = text.find('&', pos);
        if (ampersand == std::string_view::npos) {
            out.append(text.substr(pos));
            return;
        }
        out.append(text.substr(pos, ampersand - pos));
        const std::string_view rest = text.substr(ampersand + 1);
        std::size_t consumed = 0;
        if (!rest.empty() && rest.front() == '#') {
            consumed = decode_numeric_reference(rest, out);
        } else if (!rest.empty() && is_ascii_alphanumeric(rest.front())) {
            consumed = decode_named_reference(rest, out);
        }
        if (consumed == 0) {
            out.push_back('&');  // starts no reference
        }
        pos = ampersand + 1 + consumed;
    }
}

std::string decode_character_references(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_decoded_character_references(text, out);
    return out;
}

}  // namespace tessholm
