// JSON values with member order kept, and the codec for the program's JSON
// files. The reader accepts NaN, Infinity and -Infinity; a repeated key keeps
// its first position and takes the later value. The writer produces the
// two-space layout with non-ASCII characters unescaped.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tessholm {

using Json = nlohmann::ordered_json;

// Integers beyond 64 bits keep their digits: they are held as a binary value
// of this subtype whose bytes are the decimal text (with a leading '-' when negative).
inline constexpr std::uint64_t JSON_BIG_INTEGER_SUBTYPE = 0x42;

Json make_big_integer(std::string_view decimal_text);
bool is_big_integer(const Json& value);
std::string big_integer_text(const Json& value);

// Deepest nesting of arrays and objects that the reader accepts.
inline constexpr int JSON_MAX_DEPTH = 512;

// Parses one JSON value from valid UTF-8 text (no byte-order mark); white
// space may surround it. Empty when the text is not such a value.
std::optional<Json> parse_json(std::string_view text);

// Serialises with two-space indentation and "\n" line breaks, no final break.
std::string serialize_json(const Json& value);

}  // namespace tessholm
