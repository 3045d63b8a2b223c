// A title less the publisher's name that news aggregators append to it
// ("Fähre fällt aus - Inselbote"). Left on, the name alone would join every
// title of one publisher into a topic.
#include "tessholm/text/ascii.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"
#include "tessholm/topics/detail.h"

namespace tessholm::detail {
namespace {

bool is_suffix_separator_mark(char32_t c) { return c == U'-' || c == U'–' || c == U'—' || c == U'|'; }

// The code point at pos and its length in bytes; a byte that is no valid
// UTF-8 counts as one character that is neither white space nor a mark.
Utf8Sequence character_at(std::string_view text, std::size_t pos) {
    const Utf8Sequence sequence = decode_utf8_at(text, pos);
    if (sequence.length == 0) return {REPLACEMENT_CHARACTER, 1};
    return sequence;
}

}  // namespace

std::string_view _title_without_source(std::string_view title, std::string_view source) {
    const std::string folded_source = to_lower(trim_white_space(source));
    if (folded_source.empty()) return title;
    // Every run of white space followed by a mark and white space is a
    // candidate; the source may hold such a separator itself.
    std::size_t pos = 0;
    while (pos < title.size()) {
        // Letters and digits, most of a title, are neither white space nor a mark.
        if (is_ascii_alphanumeric(title[pos])) {
            ++pos;
            continue;
        }
        Utf8Sequence c = character_at(title, pos);
        if (!is_white_space(c.code_point)) {
            pos += c.length;
            continue;
        }
        const std::size_t run_start = pos;
        while (pos < title.size() && is_white_space((c = character_at(title, pos)).code_point)) pos += c.length;
        if (pos >= title.size() || !is_suffix_separator_mark(c.code_point)) continue;
        const std::size_t after_mark = pos + c.length;
        if (after_mark >= title.size() || !is_white_space(character_at(title, after_mark).code_point)) continue;
        if (to_lower(trim_white_space(title.substr(after_mark))) == folded_source) return title.substr(0, run_start);
    }
    return title;
}

}  // namespace tessholm::detail
