// The JSON codec: the written layout, escapes,
// number forms, the reader's extensions and everything it must refuse.
#include "tessholm/json/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tessholm {
namespace {

// Pins down what parse_json accepts and the exact text serialize_json writes, mostly by sending a
// document through both and comparing the result. Tables of inputs feed the parameterized tests,
// one behaviour per table, and the last tests use random doubles, mutated documents and random
// bytes. The two sides differ in strictness: malformed UTF-8 in the input is refused, while the
// writer replaces it so that its output stays readable. This helper returns "<unusable>" for
// refused input, a text that matches no expected output, so a refusal shows up as a failed
// comparison instead of a read from an empty optional.
std::string serialize_parsed(std::string_view text) {
    const auto value = parse_json(text);
    if (!value) return "<unusable>";
    return serialize_json(*value);
}

// ---------------------------------------------------------------------------
// Layout

TEST(JsonLayout, NestedValueIsWrittenWithTwoSpacesPerLevelAndNoFinalLineBreak) {
    // The value mixes filled and empty containers on several levels, because empty ones stay on
    // one line while filled ones put each element on a line of its own.
    Json value = Json::object();
    value["name"] = "Lüttwarf";
    value["count"] = 3;
    value["flags"] = Json::array({true, false, nullptr});
    value["empty_list"] = Json::array();
    value["empty_map"] = Json::object();
    value["nested"] = Json::object();
    value["nested"]["list"] = Json::array({Json::array({1, 2}), Json::object({{"ratio", 2.5}})});
    value["nested"]["text"] = "Fähre";
    const std::string expected =
        "{\n"
        "  \"name\": \"Lüttwarf\",\n"
        "  \"count\": 3,\n"
        "  \"flags\": [\n"
        "    true,\n"
        "    false,\n"
        "    null\n"
        "  ],\n"
        "  \"empty_list\": [],\n"
        "  \"empty_map\": {},\n"
        "  \"nested\": {\n"
        "    \"list\": [\n"
        "      [\n"
        "        1,\n"
        "        2\n"
        "      ],\n"
        "      {\n"
        "        \"ratio\": 2.5\n"
        "      }\n"
        "    ],\n"
        "    \"text\": \"Fähre\"\n"
        "  }\n"
        "}";
    EXPECT_EQ(serialize_json(value), expected);
    // Reading the expected text back must give an equal value, and writing that again the same
    // text, so repeated saving does not change a document.
    const auto read_back = parse_json(expected);
    ASSERT_TRUE(read_back.has_value());
    EXPECT_EQ(*read_back, value);
    EXPECT_EQ(serialize_json(*read_back), expected);
}

TEST(JsonLayout, MemberOrderIsKeptAsRead) {
    // The keys are out of alphabetical order on both levels, so a container that sorts its members
    // would fail here.
    const std::string text = "{\"zeta\": 1, \"alpha\": 2, \"mu\": {\"b\": 1, \"a\": 2}}";
    EXPECT_EQ(serialize_parsed(text),
              "{\n  \"zeta\": 1,\n  \"alpha\": 2,\n  \"mu\": {\n    \"b\": 1,\n    \"a\": 2\n  }\n}");
}

// Plain C strings end at the first zero byte, so inputs with an embedded zero need std::string, as
// in StringCase and JsonInvalid.
struct TextCase {
    const char* input;
    const char* expected;
};

// Names the case by its input, not by the bytes of its pointers, so that the
// test's name is the same in every build.
void PrintTo(const TextCase& text_case, std::ostream* out) { *out << ::testing::PrintToString(text_case.input); }

class JsonLayoutOfSmallValues : public ::testing::TestWithParam<TextCase> {};

// A refused input turns into "<unusable>" and fails the comparison, so no separate check for a
// missing value is needed.
TEST_P(JsonLayoutOfSmallValues, IsWrittenExactly) {
    EXPECT_EQ(serialize_parsed(GetParam().input), GetParam().expected);
}

// Empty containers lose their inner blanks and stay on one line at any depth shown: "[[]]" becomes
// an opening bracket, an indented [] and a closing bracket. Tabs, line breaks and blanks around
// the document are skipped.
INSTANTIATE_TEST_SUITE_P(JsonCases, JsonLayoutOfSmallValues,
                         ::testing::Values(TextCase{"[]", "[]"}, TextCase{"{}", "{}"}, TextCase{" [ ] ", "[]"},
                                           TextCase{"{ }", "{}"}, TextCase{"[[]]", "[\n  []\n]"},
                                           TextCase{"[{}]", "[\n  {}\n]"}, TextCase{"{\"a\":[]}", "{\n  \"a\": []\n}"},
                                           TextCase{"\"x\"", "\"x\""}, TextCase{"17", "17"}, TextCase{"true", "true"},
                                           TextCase{"false", "false"}, TextCase{"null", "null"},
                                           TextCase{" \t\r\n[1] \t\r\n", "[\n  1\n]"},
                                           TextCase{"[[[\"tief\"]]]", "[\n  [\n    [\n      \"tief\"\n    ]\n  ]\n]"}));

// ---------------------------------------------------------------------------
// Strings and escapes

struct StringCase {
    // Held as std::string because one case is a single zero byte, which a C string could not tell
    // from an empty one.
    std::string value;
    std::string written;  // the JSON string as written, quotes included
};

class JsonEscapes : public ::testing::TestWithParam<StringCase> {};

TEST_P(JsonEscapes, StringIsWrittenWithOnlyTheRequiredEscapesAndReadsBack) {
    const auto& param = GetParam();
    // Checks the two directions separately: first the exact written form, then that reading this
    // form gives the original bytes back.
    EXPECT_EQ(serialize_json(Json(param.value)), param.written);
    const auto read_back = parse_json(param.written);
    ASSERT_TRUE(read_back.has_value());
    EXPECT_EQ(read_back->get<std::string>(), param.value);
}

INSTANTIATE_TEST_SUITE_P(
    JsonCases, JsonEscapes,
    ::testing::Values(StringCase{"", "\"\""}, StringCase{"plain", "\"plain\""}, StringCase{"\"", "\"\\\"\""},
                      StringCase{"\\", "\"\\\\\""}, StringCase{"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
                      StringCase{std::string(1, '\0'), "\"\\u0000\""}, StringCase{"\x01", "\"\\u0001\""},
                      StringCase{"\x1b[0m", "\"\\u001b[0m\""}, StringCase{"\x1f", "\"\\u001f\""},
                      StringCase{"/", "\"/\""}, StringCase{"\x7f", "\"\x7f\""},
                      StringCase{"\xE2\x80\xA8\xE2\x80\xA9", "\"\xE2\x80\xA8\xE2\x80\xA9\""},
                      StringCase{"Ühlersk Brunsholt ß", "\"Ühlersk Brunsholt ß\""},
                      StringCase{"\xF0\x9F\x8C\x8A Welle", "\"\xF0\x9F\x8C\x8A Welle\""},
                      StringCase{"a long text with \"quotes\" and \\ backslashes in the middle of it",
                                 "\"a long text with \\\"quotes\\\" and \\\\ backslashes in the middle of it\""}));

class JsonReadEscapes : public ::testing::TestWithParam<TextCase> {};

TEST_P(JsonReadEscapes, EscapeIsDecoded) {
    const auto value = parse_json(GetParam().input);
    ASSERT_TRUE(value.has_value()) << GetParam().input;
    ASSERT_TRUE(value->is_string());
    EXPECT_EQ(value->get<std::string>(), GetParam().expected);
}

// Hex digits count in either case, and two surrogate escapes join into one character: D83C gives
// 0x3C and DF0A gives 0x30A, so 0x10000 + (0x3C << 10) + 0x30A = U+1F30A, the four bytes F0 9F 8C
// 8A.
INSTANTIATE_TEST_SUITE_P(JsonCases, JsonReadEscapes,
                         ::testing::Values(TextCase{"\"\\/\"", "/"}, TextCase{"\"\\u0041\"", "A"},
                                           TextCase{"\"\\u00e4\"", "ä"}, TextCase{"\"\\u00E4\"", "ä"},
                                           TextCase{"\"\\u20AC\"", "€"},
                                           TextCase{"\"\\ud83c\\udf0a\"", "\xF0\x9F\x8C\x8A"},
                                           TextCase{"\"\\uD83C\\uDF0A\"", "\xF0\x9F\x8C\x8A"},
                                           TextCase{"\"a\\\"b\\\\c\"", "a\"b\\c"},
                                           TextCase{"\"K\\u00fcste \\u2013 Watt\"", "Küste – Watt"}));

// A lone surrogate escape cannot be held in UTF-8: it becomes U+FFFD.
class JsonLoneSurrogates : public ::testing::TestWithParam<TextCase> {};

TEST_P(JsonLoneSurrogates, BecomeTheReplacementCharacter) {
    const auto value = parse_json(GetParam().input);
    ASSERT_TRUE(value.has_value()) << GetParam().input;
    EXPECT_EQ(value->get<std::string>(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(JsonCases, JsonLoneSurrogates,
                         ::testing::Values(TextCase{"\"\\ud800\"", "\xEF\xBF\xBD"},
                                           TextCase{"\"\\uDFAA\"", "\xEF\xBF\xBD"},
                                           TextCase{"\"\\ud800abc\"",
                                                    "\xEF\xBF\xBD"
                                                    "abc"},
                                           TextCase{"\"\\ud800\\n\"", "\xEF\xBF\xBD\n"},
                                           TextCase{"\"\\uD888\\u1234\"", "\xEF\xBF\xBD\xE1\x88\xB4"},
                                           TextCase{"\"\\ud800\\ud800\\udc00\"", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
                                           TextCase{"\"\\udc00\\ud800\"", "\xEF\xBF\xBD\xEF\xBF\xBD"}));

// The key arrives with escapes for both the tab and the ü. In memory it holds the real characters;
// on writing the tab is escaped again, while the ü stays as it is.
TEST(JsonStrings, KeysAreDecodedAndEscapedLikeValues) {
    const auto value = parse_json("{\"a\\tb\\u00fc\": \"x\"}");
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(value->contains("a\tbü"));
    EXPECT_EQ(serialize_json(*value), "{\n  \"a\\tbü\": \"x\"\n}");
}

// A string built in memory can hold bytes that parse_json would refuse. Replacing them on writing
// keeps the output readable, at the price that the original bytes are lost.
TEST(JsonStrings, MalformedUtf8HeldInMemoryIsWrittenAsReplacementCharacter) {
    EXPECT_EQ(serialize_json(Json(std::string("a\xFFz"))), "\"a\xEF\xBF\xBDz\"");
    EXPECT_EQ(serialize_json(Json(std::string("\xC3"))), "\"\xEF\xBF\xBD\"");
    const auto read_back = parse_json(serialize_json(Json(std::string("\xED\xA0\x80 \xC3\xA4"))));
    ASSERT_TRUE(read_back.has_value());
    // ED A0 80 (a surrogate's encoding): three maximal invalid subparts.
    EXPECT_EQ(read_back->get<std::string>(), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD \xC3\xA4");
}

// ---------------------------------------------------------------------------
// Numbers

class JsonNumberForms : public ::testing::TestWithParam<TextCase> {};

// The input is attached to the message because many cases share an expected text, such as
// "Infinity" or "0.0".
TEST_P(JsonNumberForms, AreReadAndWrittenInTheirShortestForm) {
    EXPECT_EQ(serialize_parsed(GetParam().input), GetParam().expected) << GetParam().input;
}

// The sign of zero survives in a float but not in an integer: -0 becomes 0 and -0.0 stays. The
// switch of notation lies between 0.0001 (exponent -4, fixed) and 0.00001 (written 1e-05), and
// between 9999999999999998.0 (exponent 15) and 1e16. A fixed float keeps at least one decimal, so
// 1e5 becomes 100000.0 and is read as a float again. Exponents too long for any integer type must
// still end in infinity or zero.
INSTANTIATE_TEST_SUITE_P(
    JsonCases, JsonNumberForms,
    ::testing::Values(
        // integers
        TextCase{"0", "0"}, TextCase{"-0", "0"}, TextCase{"42", "42"}, TextCase{"-42", "-42"},
        TextCase{"9223372036854775807", "9223372036854775807"},
        TextCase{"-9223372036854775808", "-9223372036854775808"},
        TextCase{"9223372036854775808", "9223372036854775808"},
        TextCase{"18446744073709551615", "18446744073709551615"},
        TextCase{"18446744073709551616", "18446744073709551616"},
        TextCase{"-9223372036854775809", "-9223372036854775809"},
        TextCase{"123456789012345678901234567890", "123456789012345678901234567890"},
        TextCase{"-123456789012345678901234567890", "-123456789012345678901234567890"},
        // floats: fixed notation for decimal exponents -4 to 15
        TextCase{"20.0", "20.0"}, TextCase{"20.50", "20.5"}, TextCase{"1e5", "100000.0"}, TextCase{"1E5", "100000.0"},
        TextCase{"1e+5", "100000.0"}, TextCase{"1.5e-3", "0.0015"}, TextCase{"0.1", "0.1"},
        TextCase{"0.0001", "0.0001"}, TextCase{"0.00001", "1e-05"}, TextCase{"0.000123", "0.000123"},
        TextCase{"0.0000123", "1.23e-05"}, TextCase{"123456789012345.0", "123456789012345.0"},
        TextCase{"9999999999999998.0", "9999999999999998.0"}, TextCase{"1e16", "1e+16"},
        TextCase{"12345678901234567890.0", "1.2345678901234567e+19"}, TextCase{"1e22", "1e+22"},
        TextCase{"1.5e300", "1.5e+300"}, TextCase{"-2.5E-7", "-2.5e-07"}, TextCase{"1e100", "1e+100"},
        TextCase{"0.0", "0.0"}, TextCase{"-0.0", "-0.0"}, TextCase{"0e10", "0.0"}, TextCase{"5e-324", "5e-324"},
        TextCase{"1.7976931348623157e308", "1.7976931348623157e+308"},
        TextCase{"3.141592653589793", "3.141592653589793"}, TextCase{"0.30000000000000004", "0.30000000000000004"},
        // beyond the range of a double: infinity or zero, as when read as a float
        TextCase{"1e400", "Infinity"}, TextCase{"-1e400", "-Infinity"}, TextCase{"1.5e+9999", "Infinity"},
        TextCase{"123123e100000", "Infinity"}, TextCase{"1e-400", "0.0"}, TextCase{"-1e-400", "-0.0"},
        TextCase{"123.456e-789", "0.0"}, TextCase{"0.4e0066999999999999999999999999999999999", "Infinity"},
        TextCase{"1e-99999999999999999999999", "0.0"},
        // number words
        TextCase{"NaN", "NaN"}, TextCase{"Infinity", "Infinity"}, TextCase{"-Infinity", "-Infinity"},
        TextCase{"[NaN, Infinity, -Infinity]", "[\n  NaN,\n  Infinity,\n  -Infinity\n]"}));

// The spelling decides the type, not the value: 20 is an integer, but 20.0 and 2e1 are doubles
// although they are whole numbers.
TEST(JsonNumbers, IntegerLiteralsBecomeIntegersAndOthersDoubles) {
    EXPECT_TRUE(parse_json("20")->is_number_integer());
    EXPECT_TRUE(parse_json("-0")->is_number_integer());
    EXPECT_EQ(parse_json("-0")->get<std::int64_t>(), 0);
    EXPECT_TRUE(parse_json("20.0")->is_number_float());
    EXPECT_TRUE(parse_json("2e1")->is_number_float());
    EXPECT_TRUE(parse_json("9223372036854775807")->is_number_integer());
    // This is 2^63, one more than a signed 64-bit integer can hold, so it moves to the unsigned
    // type.
    EXPECT_TRUE(parse_json("9223372036854775808")->is_number_unsigned());
    EXPECT_EQ(parse_json("18446744073709551615")->get<std::uint64_t>(), 18446744073709551615ULL);
    // 2^64 no longer fits the unsigned type, and the next line is one below the smallest signed
    // value. Both are kept as big integers instead of being rounded to a double.
    EXPECT_TRUE(is_big_integer(*parse_json("18446744073709551616")));
    EXPECT_TRUE(is_big_integer(*parse_json("-9223372036854775809")));
    // NaN is unequal to itself, so an EXPECT_EQ could not pass here.
    EXPECT_TRUE(std::isnan(parse_json("NaN")->get<double>()));
    EXPECT_EQ(parse_json("-Infinity")->get<double>(), -std::numeric_limits<double>::infinity());
    // -0.0 compares equal to 0.0; the sign bit is what tells them apart.
    EXPECT_TRUE(std::signbit(parse_json("-0.0")->get<double>()));
}

TEST(JsonNumbers, NonFiniteValuesBuiltInMemoryAreWrittenAsNumberWords) {
    Json value = Json::array({std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()});
    // The sign of a NaN is dropped, because the reader refuses "-NaN" and could not load such a
    // file.
    EXPECT_EQ(serialize_json(value), "[\n  NaN,\n  NaN,\n  Infinity,\n  -Infinity\n]");
}

TEST(JsonNumbers, EveryFiniteDoubleReadsBackToTheSameValue) {
    // The fixed seed makes a failing value come up again on the next run.
    std::mt19937_64 random(20260822);
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns reach the whole exponent range, including tiny and huge values that
        // evenly spread decimals would hardly touch.
        std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // Skips infinities and NaNs, about one pattern in 2048. They are written as words without
        // a point or an exponent, and a NaN's bits would not survive that.
        if (!std::isfinite(value)) continue;
        const std::string text = serialize_json(Json(value));
        // Without a point or an exponent the text would be read back as an integer, and the type
        // would change.
        ASSERT_TRUE(text.find_first_of(".e") != std::string::npos) << text;
        const auto read_back = parse_json(text);
        ASSERT_TRUE(read_back.has_value()) << text;
        ASSERT_TRUE(read_back->is_number_float()) << text;
        std::uint64_t read_bits = 0;
        const double read_value = read_back->get<double>();
        std::memcpy(&read_bits, &read_value, sizeof read_bits);
        // Comparing bits is stricter than comparing doubles, since it also catches a lost sign on
        // -0.0.
        ASSERT_EQ(read_bits, bits) << text;
    }
}

TEST(JsonBigIntegers, KeepTheirDigitsAndSign) {
    // The number has 30 digits, so a detour through a 64-bit integer or a double would change some
    // of them.
    const Json big = make_big_integer("-123456789012345678901234567890");
    EXPECT_TRUE(is_big_integer(big));
    EXPECT_EQ(big_integer_text(big), "-123456789012345678901234567890");
    EXPECT_EQ(serialize_json(big), "-123456789012345678901234567890");
    const auto read = parse_json("[123456789012345678901234567890]");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ((*read)[0], make_big_integer("123456789012345678901234567890"));
    EXPECT_FALSE(is_big_integer(Json(5)));
    // A string made of digits remains a string; otherwise it would lose its quotes on writing.
    EXPECT_FALSE(is_big_integer(Json("123")));
    // For a value that is not a big integer the text is empty, so callers can tell the two cases
    // apart without an exception.
    EXPECT_EQ(big_integer_text(Json(5)), "");
}

TEST(JsonBigIntegers, OtherBinaryValuesAreWrittenAsNull) {
    // JSON has no form for raw bytes. Writing null keeps the document valid, with or without a
    // subtype on the binary value.
    EXPECT_EQ(serialize_json(Json::binary({1, 2, 3})), "null");
    EXPECT_EQ(serialize_json(Json::binary({1, 2, 3}, 7)), "null");
    // A big integer whose text is not an integer would make the file unreadable.
    EXPECT_EQ(serialize_json(make_big_integer("12x")), "null");
    // An empty text would leave nothing at all where a value has to stand, so it becomes null as
    // well.
    EXPECT_EQ(serialize_json(make_big_integer("")), "null");
}

// ---------------------------------------------------------------------------
// Repeated keys

TEST(JsonDuplicateKeys, KeepTheFirstPositionAndTakeTheLaterValue) {
    // The later value replaces the 1 in place: "a" keeps its position before "b" and does not move
    // to the end.
    const auto value = parse_json("{\"a\": 1, \"b\": 2, \"a\": {\"c\": 3}}");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(serialize_json(*value), "{\n  \"a\": {\n    \"c\": 3\n  },\n  \"b\": 2\n}");
}

TEST(JsonDuplicateKeys, AreFoundInLargeObjectsToo) {
    // Starts with 200 keys, k0 to k199. Of the four members added after them three repeat a key
    // and one is new, which leaves 201. k5 is repeated twice, so the last of three values has to
    // win.
    std::string text = "{";
    for (int i = 0; i < 200; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    text += "\"k5\": \"later\", \"k150\": [], \"k5\": \"latest\", \"new\": 0}";
    const auto value = parse_json(text);
    ASSERT_TRUE(value.has_value());
    ASSERT_EQ(value->size(), 201u);
    auto it = value->begin();
    // Five steps from k0 lead to k5, which shows that the replaced member did not change its
    // place.
    std::advance(it, 5);
    EXPECT_EQ(it.key(), "k5");
    EXPECT_EQ(it.value(), "latest");
    EXPECT_EQ((*value)["k150"], Json::array());
    EXPECT_EQ((*value)["k199"], 199);
    EXPECT_EQ(std::prev(value->end()).key(), "new");
}

// ---------------------------------------------------------------------------
// Refused inputs

class JsonInvalid : public ::testing::TestWithParam<std::string> {};

// The parameter is a std::string so that inputs with zero bytes reach the reader in full.
TEST_P(JsonInvalid, GivesNoValue) { EXPECT_FALSE(parse_json(GetParam()).has_value()) << GetParam(); }

// Form feed, vertical tab and the no-break space (C2 A0) do not count as blanks, and comments are
// refused. The explicit length in std::string("[1]\0", 4) keeps the zero byte, which would
// otherwise vanish and leave a valid document.
INSTANTIATE_TEST_SUITE_P(JsonBadStructure, JsonInvalid,
                         ::testing::Values("", " ", "\n", "[", "]", "{", "}", "[1,", "[1,]", "[,1]", "[1 2]", "[1,,2]",
                                           "{\"a\":1,}", "{\"a\"}", "{\"a\" 1}", "{\"a\":}", "{1:1}", "{a:1}",
                                           "{\"a\":1 \"b\":2}", "[1]]", "{}}", "[1] x", "[1] [2]", "1 2", "[1]\f",
                                           "[1]\v", "\f[1]", "\xC2\xA0[1]", "[1]\xC2\xA0", "//c\n1", "/*c*/1", "'a'",
                                           "[\"a\":1]", "{\"a\",1}", "{\"a\"::1}", std::string("[1]\0", 4),
                                           std::string("\0", 1)));

// The number words are extensions with one exact spelling each: other case, short forms, a sign on
// NaN or a plus before Infinity are refused.
INSTANTIATE_TEST_SUITE_P(JsonBadLiterals, JsonInvalid,
                         ::testing::Values("tru", "nul", "fals", "True", "NULL", "nan", "NAN", "infinity", "Inf",
                                           "-NaN", "+Infinity", "- Infinity", "-Infinit", "Infinityy", "undefined",
                                           "[truefalse]"));

// The extensions for number words do not loosen the number grammar: leading zeros, a bare point, a
// plus sign and incomplete exponents stay forbidden. The last case is a full-width digit one,
// which is a digit in Unicode but not in JSON.
INSTANTIATE_TEST_SUITE_P(JsonBadNumbers, JsonInvalid,
                         ::testing::Values("01", "-01", "00", "1.", ".5", "+1", "-", "--1", "- 1", "1e", "1e+", "1E-",
                                           "1.e5", "1.5.5", "1e5e5", "0x10", "1_000", "1,5", "-.5", "[01]", "[1.]",
                                           "1ee5", "1e5.5", "0.-1", "\xEF\xBC\x91"));

INSTANTIATE_TEST_SUITE_P(JsonBadStrings, JsonInvalid,
                         ::testing::Values("\"abc", "\"", "\"\\\"", "\"a\x01b\"", "\"a\nb\"", "\"a\tb\"", "\"\x1f\"",
                                           std::string("\"a\0b\"", 5), "\"\\x41\"", "\"\\U0041\"", "\"\\'\"", "\"\\a\"",
                                           "\"\\u12\"", "\"\\u12G4\"", "\"\\u\"", "\"\\ud800\\u12\"", "\"\\",
                                           "\"\\u00e", "'abc'",
                                           // malformed UTF-8 inside strings
                                           "\"\xC3\"", "\"\xC3x\"", "\"\xFF\"", "\"\x80\"", "\"\xC0\xAF\"",
                                           "\"\xE0\x80\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"",
                                           "\"\xF8\x88\x80\x80\x80\"", "\"\xE2\x82\"", "\"\xF0\x9F\x8C\"",
                                           "{\"\xFF\": 1}"));

TEST(JsonInvalid, EveryTruncationOfADocumentIsRefused) {
    // The text must end exactly with its closing brace. After a final line break, or with a bare
    // number as the document, a shorter piece could be valid too: cutting 12 leaves 1.
    const std::string text =
        "{\n  \"title\": \"F\\u00e4hre nach Tessholm \\ud83c\\udf0a\",\n  \"score\": -12.5e3,\n"
        "  \"list\": [\n    1,\n    [true, false, null],\n    {\"x\": NaN}\n  ],\n  \"big\": "
        "123456789012345678901234,\n"
        "  \"n\": -Infinity\n}";
    // If the whole text were refused, the loop below would pass without proving anything.
    ASSERT_TRUE(parse_json(text).has_value());
    for (std::size_t length = 0; length < text.size(); ++length) {
        EXPECT_FALSE(parse_json(std::string_view(text).substr(0, length)).has_value()) << length;
    }
}

TEST(JsonDepth, NestingUpToTheLimitIsRead) {
    // Exactly at the limit. The value is also written and read again, so the writer has to cope
    // with the same depth and must not add a level.
    const std::string text = std::string(JSON_MAX_DEPTH, '[') + std::string(JSON_MAX_DEPTH, ']');
    const auto value = parse_json(text);
    ASSERT_TRUE(value.has_value());
    const auto read_back = parse_json(serialize_json(*value));
    ASSERT_TRUE(read_back.has_value());
    EXPECT_EQ(*read_back, *value);
}

TEST(JsonDepth, NestingBeyondTheLimitIsRefused) {
    // One level more than allowed, with matching brackets, so depth is the sole reason for the
    // refusal.
    EXPECT_FALSE(parse_json(std::string(JSON_MAX_DEPTH + 1, '[') + std::string(JSON_MAX_DEPTH + 1, ']')));
    std::string objects;
    // The loop runs to JSON_MAX_DEPTH inclusive and so opens one object too many; the same number
    // of braces closes them. Objects must count towards the depth just as arrays do.
    for (int i = 0; i <= JSON_MAX_DEPTH; ++i) objects += "{\"a\":";
    objects += "1";
    objects.append(JSON_MAX_DEPTH + 1, '}');
    EXPECT_FALSE(parse_json(objects).has_value());
}

TEST(JsonDepth, HundredThousandOpeningBracketsAreRefusedWithoutCrashing) {
    // Unclosed brackets would be refused in any case; what matters is that the reader gets there
    // without running out of stack. The balanced text on the next line must fail because of its
    // depth.
    EXPECT_FALSE(parse_json(std::string(100000, '[')).has_value());
    EXPECT_FALSE(parse_json(std::string(100000, '[') + std::string(100000, ']')).has_value());
    std::string objects;
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    EXPECT_FALSE(parse_json(objects).has_value());
}

// Mutated documents: whatever the reader accepts must be written and read
// back to the same text; nothing may crash (run under the sanitizers too).
TEST(JsonRobustness, MutatedDocumentsNeverCrashTheReader) {
    // The seed holds a sample of most features: escapes, a lone surrogate, number words, an
    // overflowing float, a big integer and empty containers. Small edits to it get deeper into the
    // reader than random bytes would.
    const std::string seed =
        "[{\"title\": \"Sturmflut \\\"Xaver\\\" \\u00fcber Utersand\", \"n\": [1, -0, 2.5e-3, 1e400, NaN],"
        " \"big\": -123456789012345678901234567890, \"ok\": true, \"none\": null, \"e\": {}, \"l\": [],"
        " \"t\": \"Lüttwarf \xF0\x9F\x8C\x8A \\ud800 tab\\tend\"}]";
    // Made of structural characters, digits, letters from the literals, control characters and
    // UTF-8 lead, continuation and invalid bytes, so that an edit is likely to hit a decision in
    // the reader.
    const std::string alphabet = "[]{}\":,\\u0123456789eE+-.tfnNIa \n\x01\x7f\xC3\xA4\xF0\xED\xFF";
    std::mt19937 random(4711);
    for (int round = 0; round < 20000; ++round) {
        std::string text = seed;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the size, which lets an insertion append at the end. Erasing
            // and replacing check for it, because there is no character at that place.
            const std::size_t position = random() % (text.size() + 1);
            switch (random() % 3) {
                case 0:
                    // Removes one to three bytes; erase() stops at the end of the text if fewer
                    // are left.
                    if (position < text.size()) text.erase(position, 1 + random() % 3);
                    break;
                case 1: text.insert(position, 1, alphabet[random() % alphabet.size()]); break;
                default:
                    if (position < text.size()) text[position] = alphabet[random() % alphabet.size()];
            }
        }
        const auto value = parse_json(text);
        // Most inputs may well be refused, and that is a valid result; getting here without a
        // crash is the check.
        if (!value) continue;
        const std::string written = serialize_json(*value);
        const auto read_back = parse_json(written);
        ASSERT_TRUE(read_back.has_value()) << written;
        // Compares the texts and not the values, because the seed contains NaN, and a value with a
        // NaN in it is not equal to its own copy.
        ASSERT_EQ(serialize_json(*read_back), written);
    }
}

TEST(JsonRobustness, RandomBytesNeverCrashTheReader) {
    std::mt19937 random(815);
    for (int round = 0; round < 5000; ++round) {
        // Lengths run from 0 to 63, so empty input is covered too.
        std::string text(random() % 64, '\0');
        // Uses the full range of bytes, zero included, so most texts already break at the first
        // characters and test the early refusals.
        for (auto& c : text) c = static_cast<char>(random() % 256);
        const auto value = parse_json(text);
        if (value) {
            // A weaker check than for the mutated documents: the written text has to be readable,
            // but it is not compared.
            EXPECT_TRUE(parse_json(serialize_json(*value)).has_value());
        }
    }
}

}  // namespace
}  // namespace tessholm
