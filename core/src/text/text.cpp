// Text cleaning, white space and time stamps.
#include "tessholm/text/text.h"

#include <array>

#include <unicode/uchar.h>

#include "tessholm/text/clock.h"
#include "tessholm/text/html_character_references.h"
#include "tessholm/text/utf8.h"

namespace tessholm {
namespace {

// ASCII white space: tab to carriage return, the four separators U+001C to
// U+001F, and the blank.
constexpr std::array<bool, 128> ASCII_WHITE_SPACE = [] {
    std::array<bool, 128> table{};
    for (char c = 0x09; c <= 0x0D; ++c) table[static_cast<unsigned char>(c)] = true;
    for (char c = 0x1C; c <= 0x20; ++c) table[static_cast<unsigned char>(c)] = true;
    return table;
}();

// ASCII control characters that are no white space: C0 except tab to
// carriage return and U+001C to U+001F, and DEL.
constexpr std::array<bool, 128> ASCII_CONTROL = [] {
    std::array<bool, 128> table{};
    for (std::size_t c = 0x00; c < 0x20; ++c) table[c] = !ASCII_WHITE_SPACE[c];
    table[0x7F] = true;
    return table;
}();

// C1 controls; U+0085 among them is white space and is taken as such first.
bool is_c1_control(char32_t c) { return c >= 0x80 && c <= 0x9F; }

// Length of the white-space character at bytes[pos], or 0 when there is none
// (bytes that are no valid UTF-8 count as other characters).
std::size_t white_space_length_at(std::string_view bytes, std::size_t pos) {
    const auto byte = static_cast<unsigned char>(bytes[pos]);
    if (byte < 0x80) {
        return ASCII_WHITE_SPACE[byte] ? 1 : 0;
    }
    const Utf8Sequence sequence = decode_utf8_at(bytes, pos);
    return sequence.length != 0 && is_white_space(sequence.code_point) ? sequence.length : 0;
}

// Replaces every run of white space by one blank and drops it at both ends;
// drops control characters, so that no terminal or invisible control code
// from a feed or page reaches a record or report. Works in place: the text
// never grows.
void collapse_white_space_and_drop_controls(std::string& text) {
    std::size_t read = 0;
    std::size_t write = 0;
    bool blank_pending = false;
    while (read < text.size()) {
        const auto byte = static_cast<unsigned char>(text[read]);
        std::size_t length = 1;
        if (byte < 0x80) {
            if (ASCII_WHITE_SPACE[byte]) {
                blank_pending = write > 0;
                ++read;
                continue;
            }
            if (ASCII_CONTROL[byte]) {
                ++read;
                continue;
            }
        } else {
            const Utf8Sequence sequence = decode_utf8_at(text, read);
            if (sequence.length != 0) {
                if (is_white_space(sequence.code_point)) {
                    blank_pending = write > 0;
                    read += sequence.length;
                    continue;
                }
                if (is_c1_control(sequence.code_point)) {
                    read += sequence.length;
                    continue;
                }
                length = sequence.length;
            }
        }
        if (blank_pending) {
            text[write++] = ' ';
            blank_pending = false;
        }
        for (std::size_t i = 0; i < length; ++i) {
            text[write++] = text[read++];
        }
    }
    text.resize(write);
}

}  // namespace

std::string utc_now() { return utc_text(wall_clock_now()); }

bool is_white_space(char32_t c) {
    if (c < 0x80) {
        return ASCII_WHITE_SPACE[c];
    }
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

void clean_decoded_text(std::string& text) { collapse_white_space_and_drop_controls(text); }

std::string clean_text(std::string_view text) {
    std::string cleaned = decode_character_references(text);
    collapse_white_space_and_drop_controls(cleaned);
    return cleaned;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t length = white_space_length_at(text, begin);
        if (length == 0) break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last character: at most three
        // continuation bytes precede it.
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && is_utf8_continuation_byte(text[start])) {
            --start;
        }
        const std::size_t length = white_space_length_at(text, start);
        if (length == 0 || start + length != end) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string cut_at_blank(std::string_view text, std::size_t max_length, std::size_t cut_length) {
    if (code_point_count(text) <= max_length) return std::string(text);
    std::size_t end = 0;  // just after the first cut_length code points
    for (std::size_t seen = 0; end < text.size(); ++end) {
        if (!is_utf8_continuation_byte(text[end]) && seen++ == cut_length) break;
    }
    std::string_view kept = text.substr(0, end);
    const std::size_t last_blank = kept.rfind(' ');
    if (last_blank != std::string_view::npos) kept = kept.substr(0, last_blank);
    return std::string(kept) + std::string(CUT_MARK);
}

}  // namespace tessholm
