// Small UTF-8 helpers for the text functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessholm {

struct Utf8Sequence {
    char32_t code_point = 0;
    std::size_t length = 0;  // 0: the bytes at this position are not well-formed UTF-8
};

// Decodes the sequence starting at bytes[pos] (pos < bytes.size()).
Utf8Sequence decode_utf8_at(std::string_view bytes, std::size_t pos);

// Appends a Unicode scalar value (no surrogates, at most U+10FFFF).
void append_utf8(char32_t code_point, std::string& out);

}  // namespace tessholm
