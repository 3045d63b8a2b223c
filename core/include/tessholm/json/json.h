// JSON values with member order kept, and the codec for the program's JSON
// files. The reader accepts NaN, Infinity and
// -Infinity; a repeated key keeps its first position and takes the later
// value. The writer produces the two-space layout with non-ASCII characters
// unescaped. Text written by serialize_json always reads back with parse_json
// to an equal value (NaN aside, which equals nothing; malformed UTF-8 and
// binary values other than big integers are replaced on writing, see below).
#pragma once

#include "tessholm/json/json_pull_reader.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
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
// space (blank, tab, LF, CR) may surround it. Empty when the text is not such
// a value: anything after the value, malformed UTF-8 or a raw control
// character inside a string, nesting deeper than JSON_MAX_DEPTH. Never throws.
// - Strict RFC 8259 grammar, plus the number words NaN, Infinity, -Infinity (doubles).
// - An integer literal becomes number_integer, or number_unsigned when it fits
//   only there, or else a big integer (make_big_integer); "-0" is the integer 0.
// - A literal with fraction or exponent becomes a double; beyond double's
//   range it becomes +/-infinity (too large) or +/-0.0 (too small).
// - A surrogate escape without its partner cannot be held in UTF-8: it
//   becomes U+FFFD; a high and low surrogate escape in a row become their one
//   character.
std::optional<Json> parse_json(std::string_view text);

// Reads the value whose first event the reader just gave (begin_object or
// begin_array: up to its end) into out, by the rules of parse_json. False
// when the text is no JSON there.
bool read_json_value(JsonPullReader& reader, JsonPullReader::Event first, Json& out);

// For messages about a text that parse_json refuses: the byte offset at
// which reading stopped (the text's size when it ended too early or was
// accepted). Reads the text again, so it is meant for the refused case only.
std::size_t json_error_offset(std::string_view text);

// Serialises with two-space indentation and "\n" line breaks, no final break
// (the file layer converts the breaks to the platform's line ends).
// - Strings: only '"', '\\' and characters below U+0020 are escaped (\b \f \n
//   \r \t, else backslash, "u" and four lower-case hex digits); malformed UTF-8 held in a string
//   is written as U+FFFD, so the file is always readable.
// - Doubles as append_json_double writes them.
// - Big integers as their digits; other binary values as null.
std::string serialize_json(const Json& value);

// Appends the text as a quoted JSON string with the writer's escapes, for
// writers that lay out a known structure themselves.
void append_json_string(std::string& out, std::string_view text);

// Appends a double as the writer writes it: the shortest text that reads back
// as the same value, in the form of the classic float repr. Decimal exponents
// -4 to 15 in fixed notation, always with a fraction ("20.0", "0.0001"),
// others as d.ddde+XX with at least two exponent digits ("1e-05", "1e+16");
// NaN, Infinity and -Infinity as words.
void append_json_double(std::string& out, double value);

}  // namespace tessholm
