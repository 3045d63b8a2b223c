// Text helpers on which record identity, time stamps and all word-based
// heuristics rest. Texts are UTF-8; lengths count code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

// Current UTC time as "YYYY-MM-DDTHH:MM:SS+00:00" (fraction cut off).
std::string utc_now();

// Decodes HTML character references as in text content, collapses every run
// of white space to one blank, trims the ends and drops the control
// characters that are no white space (C0, DEL, C1). Bytes that are no valid
// UTF-8 pass through unchanged.
std::string clean_text(std::string_view text);

// clean_text for a text whose references are decoded already: the same
// without decoding, in place.
void clean_decoded_text(std::string& text);

// SHA-256 of the bytes, as 64 lower-case hex digits.
std::string sha256_hex(std::string_view bytes);

// The words of a text: lower-cased fully, maximal runs of a-z, ä, ö, ü, ß.
std::vector<std::string> _terms(std::string_view text);

// Full Unicode lower-casing (language-independent). Bytes that are no valid
// UTF-8 pass through unchanged.
std::string to_lower(std::string_view text);

// White space: Unicode White_Space plus U+001C to U+001F.
bool is_white_space(char32_t c);

// The text without white space at both ends.
std::string_view trim_white_space(std::string_view text);

// What a cut text ends with.
inline constexpr std::string_view CUT_MARK = "...";

// The text itself when it has at most max_length characters; else its first
// cut_length characters, cut back to the last blank among them (when there
// is one), and CUT_MARK. Valid UTF-8.
std::string cut_at_blank(std::string_view text, std::size_t max_length, std::size_t cut_length);

}  // namespace tessholm
