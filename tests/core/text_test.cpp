/*
 * Checks the text functions that the rest of the program builds on, from cleaning and lower-casing
 * to links, record ids, terms and time stamps. Mostly, a table of inputs with exact results is run
 * through one function. The functions build on each other: cleaning decodes character references,
 * a link is cleaned before its fragment goes, and an id is the hash of the normalised link, so a
 * change in decoding can alter ids. Two tests sweep a whole range instead, the table of names and
 * the code points from U+0080 on. No state is shared between tests.
 */
#include "tessholm/text/text.h"
#include "tessholm/net/web_address.h"
#include "tessholm/text/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// The decoder's table is internal to the core library; its tests reach it here.
#include "tessholm/text/html_character_references.h"
#include "tessholm/text/utf8.h"

namespace tessholm {
namespace {

using Terms = std::vector<std::string>;

// std::string and not a C string, because one of the inputs contains a NUL character in its
// middle.
struct TextCase {
    std::string input;
    std::string expected;
};

TEST(CleanText, DecodesNamedReferencesAsHtmlTextContent) {
    // The rules are those for text content, not for attribute values, where HTML leaves "&para=2"
    // alone. Decoding is a single pass: the "&" won from "&amp;amp;" does not start a new
    // reference with the "amp;" behind it. Names are case-sensitive; "&AMP;" is in the table,
    // "&Amp;" is not.
    const TextCase cases[] = {
        {"Fisch &amp; Chips", "Fisch & Chips"},
        {"&AMP;&lt;b&gt;&quot;", "&<b>\""},
        {"Stra&szlig;e", "Straße"},
        {"&hellip;&euro;&NotNestedGreaterGreater;", "…€⪢̸"},
        // Legacy names need no semicolon, whatever follows.
        {"&auml;&aumlx&auml", "ääxä"},
        {"caf&eacute au lait", "café au lait"},
        {"&copy2026", "©2026"},
        // A name missing from the table falls back to its longest legacy prefix.
        {"&notit;", "¬it;"},
        {"&notin;", "∉"},
        {"&notin", "¬in"},
        {"&ampx", "&x"},
        {"?a=1&para=2", "?a=1¶=2"},
        {"&amp;amp;", "&amp;"},
        // Names that need their semicolon, unknown names and lone ampersands stay.
        {"&hellip", "&hellip"},
        {"&Amp;", "&Amp;"},
        {"&foo; & &; &&amp;", "&foo; & &; &&"},
        {"Ende&", "Ende&"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_text(c.input), c.expected) << c.input;
}

TEST(CleanText, DecodesNumericReferencesWithTheStandardsReplacements) {
    // Numbers from 0x80 to 0x9F are read as Windows-1252, so 128 gives the euro sign; 0x81 and
    // 0x9D have no character there and are dropped as controls. The number with twenty nines does
    // not fit 64 bits: it must end as U+FFFD and not wrap around to some other character.
    const TextCase cases[] = {
        {"&#228;&#xE4;&#XE4;&#x00000e4;", "ää\u00e4ä"},
        {"&#228x &#65&#66;", "äx AB"},
        {"&#x1F600;", "\U0001F600"},
        {"&#0;|&#xD800;|&#xDFFF;|&#x110000;|&#99999999999999999999;", "\uFFFD|\uFFFD|\uFFFD|\uFFFD|\uFFFD"},
        {"&#128;&#x82;&#150;&#x9F;", "\u20AC\u201A\u2013\u0178"},
        // Controls other than tab, line feed, form feed and carriage return,
        // and noncharacters, are dropped.
        {"a&#1;b&#x7F;c&#x81;d&#x9D;e&#11;f", "abcdef"},
        {"a&#xFDD0;b&#xFFFE;c&#x10FFFF;d&#x1FFFF;e", "abcde"},
        {"a&#9;b&#10;c&#xC;d&#13;e", "a b c d e"},
        // Without digits nothing is decoded.
        {"&#; &#x; &#xZ; &#a", "&#; &#x; &#xZ; &#a"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_text(c.input), c.expected) << c.input;
}

TEST(CleanText, CollapsesEveryKindOfWhiteSpaceAndTrims) {
    // References are decoded before white space is collapsed, so "b&nbsp; &nbsp;c" leaves one
    // blank. The literal with \x1C to \x1F is split because a hex escape swallows every hex digit
    // that follows: "\x1Cb" would be a single number.
    const TextCase cases[] = {
        {"", ""},
        {"   \t\r\n ", ""},
        {"&nbsp;&#160; ", ""},
        {"  Wind\t\tund\r\nWellen  ", "Wind und Wellen"},
        {"a&nbsp;b&nbsp; &nbsp;c", "a b c"},
        {"a\u00A0b\u3000c\u2028d\u202Fe\u0085f\u1680g\u2009h\vi", "a b c d e f g h i"},
        {"a\x1C"
         "b\x1D"
         "c\x1E"
         "d\x1F"
         "e",
         "a b c d e"},
        // Zero-width space, byte-order mark and soft hyphen are no white space.
        {"a\u200Bb\uFEFFc&shy;d", "a\u200Bb\uFEFFc\u00ADd"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_text(c.input), c.expected) << c.input;
}

TEST(CleanText, DropsRawControlCharacters) {
    using namespace std::string_literals;
    // Only the control character itself goes; the printable rest of a terminal sequence, such as
    // "[2J", stays. In the last row bell and escape stand outside the blanks, so trimming has to
    // look at what is left once the controls are gone.
    const TextCase cases[] = {
        // A terminal title sequence, bell, backspace, NUL, DEL: none of them stays.
        {"Watt\x1B]0;PWNED\x07 und Priel", "Watt]0;PWNED und Priel"},
        {"a\x08"s + "b"s + '\0' + "c\x7F"s + "d\x01\x1B[2Je"s, "abcd[2Je"},
        // C1 controls go; U+0085 (next line) is white space and becomes a blank.
        {"a\u0080b\u009Bc\u0085d", "abc d"},
        // Tab, line feed, carriage return and U+001C to U+001F still separate words.
        {"\x07 a\tb\nc\rd\x1F"s + "e \x1B"s, "a b c d e"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_text(c.input), c.expected) << c.input;
}

TEST(CleanText, PassesInvalidUtf8Through) {
    // Broken bytes are kept, and the text around them is still cleaned: the two blanks after \xFF
    // become one. A lead byte at the very end, as in " \xC3", must not make the decoder read past
    // the text.
    const TextCase cases[] = {
        {"a\xFF  b", "a\xFF b"},
        {" \xC3", "\xC3"},
        {"\xE2\x80 x \xED\xA0\x80", "\xE2\x80 x \xED\xA0\x80"},
        {"\xC2 \xA0", "\xC2 \xA0"},  // a no-break space torn apart
        {"&amp\xC3\xA4&#228\xFF", "&ää\xFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_text(c.input), c.expected);
}

TEST(CleanText, DecodesEveryNameOfTheTable) {
    const auto table = named_character_references();
    // The loop below checks only the entries it finds, so a table that had lost some would pass
    // without this count.
    ASSERT_EQ(table.size(), 2231u);
    for (const auto& entry : table) {
        const std::string name(entry.name);
        // The decoder is called directly, since clean_text would turn results such as the no-break
        // space into a blank or trim them away.
        EXPECT_EQ(decode_character_references("&" + name), entry.characters) << name;
        // A name stored without a semicolon must also be found when letters follow: "&notZz;"
        // gives "¬Zz;", with the rest untouched.
        if (!name.ends_with(';')) {
            EXPECT_EQ(decode_character_references("&" + name + "Zz;"), std::string(entry.characters) + "Zz;") << name;
        }
    }
}

TEST(NormalizeUrl, CleansAndRemovesTheFragment) {
    // A link with "#" is taken apart and put together again, hence the lower-cased scheme and the
    // dropped empty parts. "a;b;" keeps its last semicolon, because the parameters start at the
    // first one and are not empty. The semicolon also stays under mailto and where it belongs to
    // the host. "1http" and "HT_TP" are no valid schemes and keep their case. A blank before the
    // "#" comes to the end by the cut and is trimmed as well.
    const TextCase cases[] = {
        {"", ""},
        {" \t ", ""},
        {"#nur-fragment", ""},
        {"  https://example.org/a?x=1&amp;y=2 \n", "https://example.org/a?x=1&y=2"},
        {"https://example.org/a?x=1&y=2#oben", "https://example.org/a?x=1&y=2"},
        {"https://example.org/a?x=1&para=2", "https://example.org/a?x=1¶=2"},
        // Without "#" nothing but the cleaning applies.
        {"HTTPS://Example.ORG/A?", "HTTPS://Example.ORG/A?"},
        {"https://example.org/a;", "https://example.org/a;"},
        // With "#" the scheme is lower-cased, empty query and parameters go.
        {"HTTPS://Example.ORG/A#x", "https://Example.ORG/A"},
        {"Https://example.org/a?#x", "https://example.org/a"},
        {"https://example.org/a;#x", "https://example.org/a"},
        {"https://example.org/a;?#x", "https://example.org/a"},
        {"http://example.org?#", "http://example.org"},
        {"https://example.org/a;b;#x", "https://example.org/a;b;"},
        {"https://example.org/a;/b#x", "https://example.org/a;/b"},
        {"https://example.org/a?b?#x", "https://example.org/a?b?"},
        {"https://example.org/a?;#x", "https://example.org/a?;"},
        {"http://host;#x", "http://host;"},
        {"seite;#x", "seite"},
        {"mailto:redaktion@example.org;#x", "mailto:redaktion@example.org;"},
        {"FTP://example.org/datei;#x", "ftp://example.org/datei"},
        {"1http://Example.org/#x", "1http://Example.org/"},
        {"HT_TP://example.org/#x", "HT_TP://example.org/"},
        {"https://example.org/ #x", "https://example.org/"},
        {"https://example.org/?\u00A0#x", "https://example.org/?"},
        {"https://[::1/a;#x", "https://[::1/a"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_url(c.input), c.expected) << c.input;
}

TEST(RecordId, IsTheSha256OfTheNormalisedLink) {
    // Two well-known digests pin the hash function itself; the checks further down compare only
    // ids with each other.
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    const std::string link = "https://example.org/insel/faehre?id=7&tag=3";
    const std::string id = record_id(link);
    EXPECT_EQ(id, sha256_hex(link));
    EXPECT_EQ(record_id("  " + link + "\n"), id);
    EXPECT_EQ(record_id("https://example.org/insel/faehre?id=7&amp;tag=3"), id);
    EXPECT_EQ(record_id(link + "#kommentare"), id);
    EXPECT_NE(record_id("https://example.org/insel/faehre?id=8&tag=3"), id);

    // Even an empty link gets a full id of 64 lower-case hex digits.
    for (const std::string& url : {std::string(), std::string("Fähre"), link}) {
        const std::string id_of_url = record_id(url);
        EXPECT_EQ(id_of_url.size(), 64u) << url;
        EXPECT_EQ(id_of_url.find_first_not_of("0123456789abcdef"), std::string::npos) << url;
    }
}

TEST(Terms, SplitsLowerCasedTextIntoGermanLetterRuns) {
    struct Case {
        std::string text;
        Terms terms;
    };
    // Only a to z, ä, ö, ü and ß make up terms. Everything else separates, so "Café" leaves "caf"
    // and digits leave nothing. Repeated words and their order are kept, and a single letter is a
    // term.
    const Case cases[] = {
        {"", {}},
        {"STRASSE ẞ Ärger", {"strasse", "ß", "ärger"}},
        {"Die Fähre nach Tessholm fällt ÜBERRASCHEND aus!",
         {"die", "fähre", "nach", "tessholm", "fällt", "überraschend", "aus"}},
        {"Café Nord-Ostsee 2026, 3 Tage", {"caf", "nord", "ostsee", "tage"}},
        {"Maße und Maße", {"maße", "und", "maße"}},
        {"don't Œuvre Øl", {"don", "t", "uvre", "l"}},
        // U+0130 becomes "i" plus a combining dot; the Kelvin sign becomes "k".
        {"İnsel \u212Aiel", {"i", "nsel", "kiel"}},
        // Decomposed umlaut: the combining mark separates.
        {"A\u0308rger", {"a", "rger"}},
        {"Wind\xFFWelle", {"wind", "welle"}},
    };
    for (const auto& c : cases) EXPECT_EQ(_terms(c.text), c.terms) << c.text;
}

// _terms lower-cases character by character for speed; this holds it to the
// terms of the whole text lower-cased at once, over every code point.
TEST(Terms, MatchLowerCasingTheWholeText) {
    std::string text;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        // Surrogates are no characters of their own and have no valid UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        // The "B" keeps the code points apart and shows how each one acts. A separator leaves a
        // plain "b", a letter joins its neighbours. U+0130 does both: "Bİ" becomes "bi" plus a
        // combining dot, which ends the term.
        text += 'B';
        append_utf8(c, text);
    }
    Terms expected;
    std::string current;
    const std::string lower = to_lower(text);
    for (std::size_t i = 0; i < lower.size();) {
        const auto byte = static_cast<unsigned char>(lower[i]);
        // The first byte tells the length of the character. This relies on the lower-cased text
        // being valid UTF-8, as the text built above is.
        std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        const std::string character = lower.substr(i, length);
        const bool letter = (length == 1 && byte >= 'a' && byte <= 'z') || character == "ä" || character == "ö" ||
                            character == "ü" || character == "ß";
        if (letter) {
            current += character;
        } else if (!current.empty()) {
            expected.push_back(current);
            current.clear();
        }
        i += length;
    }
    // A term that runs up to the end of the text has no separator behind it to store it.
    if (!current.empty()) expected.push_back(current);
    EXPECT_EQ(_terms(text), expected);
}

TEST(ToLower, UsesFullLanguageIndependentLowerCasing) {
    // The result can be longer than the input: "İ" has two bytes, "i" with its combining dot has
    // three. A sigma at the end of a word, before a blank as well as a full stop, takes its final
    // form. An invalid byte stays, and the "Ä" after it is still lowered.
    const TextCase cases[] = {
        {"TESSHOLM Insel", "tessholm insel"},
        {"ẞ ÄÖÜ", "ß äöü"},
        {"İ", "i\u0307"},
        {"ΟΔΟΣ ΟΔΟΣ.", "οδος οδος."},  // final sigma needs the neighbouring letters
        {"A\xFF"
         "Ä",
         "a\xFF"
         "ä"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_lower(c.input), c.expected) << c.input;
}

TEST(WhiteSpace, ClassifiesAndTrims) {
    for (const char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U'\x1C', U'\x1F', U' ', U'\u0085', U'\u00A0', U'\u1680',
                             U'\u2000', U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
        // The cast prints the code point as a number; C++20 has no stream output for char32_t.
        EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
    }
    for (const char32_t c : {U'a', U'\0', U'\x1B', U'\u200B', U'\uFEFF', U'\u180E', U'\u00AD'}) {
        EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
    }
    // Trimming goes by whole characters. The bytes C2 A0 together are a no-break space and go; a
    // lone A0 is an invalid byte and stays, even next to a blank.
    EXPECT_EQ(trim_white_space("\u00A0 \tWatt und Meer\u3000\n"), "Watt und Meer");
    EXPECT_EQ(trim_white_space(" \u2028 "), "");
    EXPECT_EQ(trim_white_space(" a\xA0 "), "a\xA0");
    EXPECT_EQ(trim_white_space("\xC2\xA0\xA0\xC2"), "\xA0\xC2");
}

TEST(Utf8, ValidatesAndCounts) {
    EXPECT_TRUE(is_valid_utf8(""));
    EXPECT_TRUE(is_valid_utf8("Fähre \u20AC \U0001F600 \U0010FFFF"));
    // In order: two overlong forms of "/", a surrogate, a value above U+10FFFF, a lead byte that
    // is never valid, two sequences cut short, a continuation byte without a lead, and \xFF.
    for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xC3",
                            "\xE2\x82", "a\x80", "\xFF"}) {
        EXPECT_FALSE(is_valid_utf8(bad)) << bad;
    }
    EXPECT_EQ(code_point_count(""), 0u);
    // Seven characters in eleven bytes: "ä" takes two and the emoji four.
    EXPECT_EQ(code_point_count("Fähre \U0001F600"), 7u);
}

TEST(UtcText, IsTheTimeInWholeSecondsWithItsZone) {
    using namespace std::chrono;
    struct Case {
        sys_time<milliseconds> time;
        const char* expected;
    };
    const Case cases[] = {
        {sys_days{1970y / January / 1}, "1970-01-01T00:00:00+00:00"},
        {sys_days{2026y / December / 31} + hours(9) + minutes(5) + seconds(7), "2026-12-31T09:05:07+00:00"},
        // The fraction is cut off, not rounded.
        {sys_days{2028y / February / 29} + hours(23) + minutes(59) + seconds(59) + milliseconds(999),
         "2028-02-29T23:59:59+00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(utc_text(c.time), c.expected);
}

TEST(UtcNow, IsTheCurrentUtcTimeInWholeSeconds) {
    // The start is cut to whole seconds, because the text has lost its fraction. A call at
    // 12:00:00.7 gives 12:00:00, which would lie before an uncut start. The end needs no such cut.
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const std::string now = utc_now();
    const auto after = std::chrono::system_clock::now();

    // Form: YYYY-MM-DDTHH:MM:SS+00:00, digits where the pattern has letters.
    const std::string pattern = "dddd-dd-ddTdd:dd:dd+00:00";
    // Size and digits are asserted, not just expected, so that the index, substr and stoi below
    // cannot go out of range or throw.
    ASSERT_EQ(now.size(), pattern.size()) << now;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == 'd') {
            ASSERT_TRUE(now[i] >= '0' && now[i] <= '9') << now;
        } else {
            ASSERT_EQ(now[i], pattern[i]) << now;
        }
    }
    using namespace std::chrono;
    // stoi reads base 10 by default, so "08" is 8 and its leading zero does not make it octal.
    const auto number = [&](std::size_t pos, std::size_t length) { return std::stoi(now.substr(pos, length)); };
    const sys_days date = year{number(0, 4)} / number(5, 2) / number(8, 2);
    const sys_seconds stamp = date + hours{number(11, 2)} + minutes{number(14, 2)} + seconds{number(17, 2)};
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

}  // namespace
}  // namespace tessholm
