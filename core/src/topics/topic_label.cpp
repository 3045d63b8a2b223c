// The topic label: a title less a trailing part set off by a dash or a
// vertical bar, usually the outlet's name ("Fähre fällt aus - Inselbote").
#include "tessholm/text/ascii.h"
#include "tessholm/text/text.h"
#include "tessholm/text/utf8.h"
#include "tessholm/topics/detail.h"

namespace tessholm::detail {
namespace {

struct Character {
    char32_t code_point;
    std::size_t length;  // in bytes; 1 for a byte that is no valid UTF-8
};

Character character_at(std::string_view text, std::size_t pos) {
    const Utf8Sequence sequence = decode_utf8_at(text, pos);
    if (sequence.length == 0) return {REPLACEMENT_CHARACTER, 1};
    return {sequence.code_point, sequence.length};
}

bool is_separator_mark(char32_t c) { return c == U'-' || c == U'–' || c == U'—' || c == U'|'; }

// A separator whose mark ends at `rest` qualifies when white space follows the
// mark, then at least one more character, and no vertical bar comes after it.
bool rest_qualifies(std::string_view rest) {
    if (rest.empty() || rest.find('|') != std::string_view::npos) return false;
    const Character first = character_at(rest, 0);
    return is_white_space(first.code_point) && rest.size() > first.length;
}

// Byte position of the earliest qualifying separator (white space, a dash or
// vertical bar, white space), or npos.
std::size_t earliest_separator(std::string_view title) {
    std::size_t pos = 0;
    while (pos < title.size()) {
        // Letters and digits, most of a title, are neither white space nor a mark.
        if (is_ascii_alphanumeric(title[pos])) {
            ++pos;
            continue;
        }
        const Character c = character_at(title, pos);
        if (!is_white_space(c.code_point)) {
            pos += c.length;
            continue;
        }
        const std::size_t run_start = pos;
        Character after = c;
        while (pos < title.size() && is_white_space((after = character_at(title, pos)).code_point)) pos += after.length;
        if (pos < title.size() && is_separator_mark(after.code_point) &&
            rest_qualifies(title.substr(pos + after.length)))
            return run_start;
    }
    return std::string_view::npos;
}

}  // namespace

std::string _topic_label(const ArticleRecord& record) {
    const std::string_view title = record.title;
    const std::string_view label = trim_white_space(title.substr(0, earliest_separator(title)));
    return std::string(label.empty() ? title : label);
}

}  // namespace tessholm::detail
