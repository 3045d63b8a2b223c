// Single-byte character encodings for the XML reader beyond the four that
// expat knows itself (UTF-8, UTF-16, ISO-8859-1, US-ASCII).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tessholm {

// What each byte value means: a Unicode code point, or -1 for a byte that the
// encoding does not define (expat's XML_Encoding map).
using SingleByteMap = std::array<int, 256>;

// Fills `map` for the named encoding (any name or alias that ICU knows, such
// as windows-1252, ISO-8859-15, windows-1251 or KOI8-R). Returns the empty
// text on success, else the German reason why the encoding cannot be read:
// unknown, or an encoding with characters of several bytes (GB2312, Shift_JIS ...).
std::string fill_single_byte_map(std::string_view encoding_name, SingleByteMap& map);

}  // namespace tessholm
