// The store reader reads each entry straight into a record. It must accept
// and refuse exactly what reading the file as a JSON tree and checking each
// element does; that reading is kept here as the reference.
#include "temp_folder.h"
#include "tessholm/json/json_file.h"
#include "tessholm/store/article_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace tessholm;
using tessholm::test::TempFolder;
using tessholm::test::write_file;

namespace {

// ---------------------------------------------------------------------------
// The reference: the file as one tree, each element checked member by member.

const std::vector<std::string> FIELD_NAMES = {"record_id",
                                              "title",
                                              "url",
                                              "final_url",
                                              "source",
                                              "published",
                                              "fetched_at",
                                              "relevance_score",
                                              "relevance_label",
                                              "categories",
                                              "source_assessment",
                                              "summary",
                                              "key_points",
                                              "matched_keywords",
                                              "content_available",
                                              "error"};

// Decides which numbers may become a relevance_score: whole ones that fit a signed 64-bit integer,
// however they are written. 20, 20.0 and 2e1 pass, 20.5 does not.
bool is_whole_int64(const Json& value) {
    // This test has to come first, because is_number_integer() is also true for unsigned values.
    // Without it 9223372036854775808, one above the signed maximum, would pass at the last line
    // and wrap around when record_of converts it.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The lower bound, -2^63, is included; the upper one, 2^63, is excluded, because the
        // largest int64 itself has no exact double. 9.3e18 therefore fails. NaN fails the
        // comparisons, and so do both infinities. The bounds also keep the cast in record_of
        // defined.
        return number >= -9223372036854775808.0 && number < 9223372036854775808.0 && std::trunc(number) == number;
    }
    // Left over are negative integers, which pass, and values that are no number at all. A boolean
    // lands here and is refused, so "true" is no score.
    return value.is_number_integer();
}

// An empty list is accepted. One element of another kind refuses the whole list: ["a", 2] is not
// cut down to ["a"].
bool is_text_list(const Json& value) {
    if (!value.is_array()) return false;
    for (const auto& element : value)
        if (!element.is_string()) return false;
    return true;
}

// Names without a kind of their own fall through to text. Null is not text, so a null summary
// makes the entry unusable, while an empty text is fine.
bool has_field_kind(const std::string& name, const Json& value) {
    if (name == "relevance_score") return is_whole_int64(value);
    if (name == "content_available") return value.is_boolean();
    if (name == "categories" || name == "key_points" || name == "matched_keywords") return is_text_list(value);
    return value.is_string();
}

// Each of the sixteen names must be present with the right kind. Further members are not looked
// at, so they never make an entry unusable. A true result is the precondition of record_of.
bool is_usable(const Json& element) {
    if (!element.is_object()) return false;
    for (const auto& name : FIELD_NAMES) {
        auto found = element.find(name);
        if (found == element.end() || !has_field_kind(name, *found)) return false;
    }
    return true;
}

// Call this only for an element that is_usable has accepted: at() and get() throw on an absent
// member or a wrong kind, and nothing here catches that.
ArticleRecord record_of(const Json& object) {
    ArticleRecord record;
    auto text = [&](const char* name) { return object.at(name).get<std::string>(); };
    auto list = [&](const char* name) { return object.at(name).get<std::vector<std::string>>(); };
    record.record_id = text("record_id");
    record.title = text("title");
    record.url = text("url");
    record.final_url = text("final_url");
    record.source = text("source");
    record.published = text("published");
    record.fetched_at = text("fetched_at");
    // A score written as 20.0 or 2e1 is held as a double and is cast to 20. The cast loses
    // nothing, since is_whole_int64 has already refused fractions and values out of range.
    const Json& score = object.at("relevance_score");
    record.relevance_score =
        score.is_number_float() ? static_cast<std::int64_t>(score.get<double>()) : score.get<std::int64_t>();
    record.relevance_label = text("relevance_label");
    record.source_assessment = text("source_assessment");
    record.summary = text("summary");
    record.key_points = list("key_points");
    record.matched_keywords = list("matched_keywords");
    record.content_available = object.at("content_available").get<bool>();
    record.error = text("error");
    // Members with unknown names are kept as pairs of name and serialized JSON text, in the order
    // items() gives. The text is written anew from the value and not copied from the file, so 2.50
    // is kept as "2.5".
    for (const auto& [name, value] : object.items())
        if (std::find(FIELD_NAMES.begin(), FIELD_NAMES.end(), name) == FIELD_NAMES.end())
            record.extra_members.emplace_back(name, serialize_json(value));
    // The list in the file is checked for its kind by is_usable but not copied: the categories
    // come from loaded_categories, which is given the record. Keep this call last, so that it sees
    // the other fields filled.
    record.categories = loaded_categories(record);
    return record;
}

// The outcome of one file. If file_problem is set, the other two members keep their defaults,
// since no entry was looked at.
struct Reading {
    std::vector<ArticleRecord> records;
    std::string file_problem;
    std::size_t unusable_entries = 0;
};

// Damage has two levels. Where the file as a whole is not JSON, or not a list, there are no
// records at all, even if the first entries were fine. Where the list is sound, an unusable entry
// costs only itself and is counted.
Reading reference_reading(const std::filesystem::path& path) {
    Reading reading;
    JsonFileReading file = read_json_file_checked(path);
    if (!file.value) {
        reading.file_problem = file.problem;
    } else if (!file.value->is_array()) {
        // The wording is part of the comparison: the test expects the same text in the damage that
        // save_records reports.
        reading.file_problem = "keine JSON-Liste";
    } else {
        for (const auto& element : *file.value) {
            if (is_usable(element)) reading.records.push_back(record_of(element));
            else ++reading.unusable_entries;
        }
    }
    return reading;
}

// ---------------------------------------------------------------------------
// The documents

// A complete record whose members are written as given: text in place of a
// member's value, or the member left out when it is empty.
std::string record_text(const std::vector<std::pair<std::string, std::string>>& changes = {},
                        const std::string& added = "") {
    // The values are raw JSON text, so a text value carries its own quotes and a change can put
    // malformed JSON into the file. Left as they are, the sixteen members make a usable record.
    std::vector<std::pair<std::string, std::string>> members = {
        {"record_id", "\"a1\""},
        {"title", "\"Fähre nach Tessholm fällt aus\""},
        {"url", "\"https://example.org/a\""},
        {"final_url", "\"https://example.org/a\""},
        {"source", "\"Inselbote\""},
        {"published", "\"2026-12-01T08:00:00+00:00\""},
        {"fetched_at", "\"2026-12-01T09:00:00+00:00\""},
        {"relevance_score", "58"},
        {"relevance_label", "\"mittel\""},
        {"categories", "[\"Kultur\"]"},
        {"source_assessment", "\"Quelle nicht automatisch verifiziert\""},
        {"summary", "\"Der Sturm zieht \\\"bald\\\" ab.\""},
        {"key_points", "[\"Der Sturm zieht ab.\"]"},
        {"matched_keywords", "[\"Tessholm\"]"},
        {"content_available", "true"},
        {"error", "\"\""},
    };
    std::string text = "{";
    for (auto& [name, value] : members) {
        // A change whose name is not in the table has no effect; other members have to come in
        // through "added". If a name is changed twice, the last change counts.
        for (const auto& [changed, new_value] : changes)
            if (changed == name) value = new_value;
        // Empty means no characters at all. The JSON text "" has two, its quotes, so the unchanged
        // "error" member is written out.
        if (value.empty()) continue;
        // The size is 1 as long as only the opening brace is there. The comma thus depends on what
        // has been written and not on the position in the table, which keeps the text well formed
        // when "record_id" is left out.
        text += (text.size() > 1 ? ", \"" : "\"") + name + "\": " + value;
    }
    // "added" must bring its own leading comma. It follows all the other members, so a known name
    // repeated there is the later of the two values.
    return text + added + "}";
}

// Entries are parted by a comma and a line feed; no elements give "[\n]". The elements go in
// unchecked, so they may be malformed on purpose.
std::string list_of(const std::vector<std::string>& elements) {
    std::string text = "[";
    for (const auto& element : elements) text += (text.size() > 1 ? ",\n" : "\n") + element;
    return text + "\n]";
}

std::string repeated(const std::string& text, std::size_t times) {
    std::string result;
    for (std::size_t i = 0; i < times; ++i) result += text;
    return result;
}

// 3000 entries of about a kilobyte with their own titles (so that their order
// shows), every 700th one the odd one given, and the replacements given.
std::vector<std::string> large_file_entries(const std::string& odd_one,
                                            const std::vector<std::pair<std::size_t, std::string>>& replaced = {}) {
    // "Watt. " has 6 characters, so the summary has 720 between its quotes.
    const std::string summary = "\"" + repeated("Watt. ", 120) + "\"";
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < 3000; ++i) {
        std::string title = "\"Titel ";
        title += std::to_string(i);
        title += '"';
        // The odd one lands at 3, 703, 1403, 2103 and 2803: three times before the middle entry
        // and twice after it, so that a reading in two parts meets it in both. It is used as given
        // and has no title of its own.
        entries.push_back(i % 700 == 3 ? odd_one : record_text({{"title", title}, {"summary", summary}}));
    }
    // Replacements are applied last and so win over the odd one. Positions must be below 3000, as
    // the index is not checked.
    for (const auto& [position, entry] : replaced) entries[position] = entry;
    return entries;
}

struct Document {
    const char* what;
    std::string content;
};

// The rows hold input only. The expected outcome is worked out by reference_reading for each of
// them, so a new row needs no expected value.
std::vector<Document> documents() {
    const std::string ok = record_text();
    // The value is copied into the record text during the call. That is why rows may pass c_str()
    // of a temporary string.
    auto with = [](const char* name, const char* value) { return record_text({{name, value}}); };
    // In the depth rows the brackets around the nested value count too. An extra member sits
    // inside the list and its record, so JSON_MAX_DEPTH - 2 brackets of its own reach the limit;
    // an entry sits inside the list alone and reaches it with JSON_MAX_DEPTH - 1. One more bracket
    // goes beyond it in either case.
    return {
        {"valid", list_of({ok, record_text({{"record_id", "\"b2\""}, {"title", "\"Konzert am Strand\""}})})},
        {"empty list", "[]"},
        {"byte-order mark", "\xEF\xBB\xBF" + list_of({ok})},
        {"missing member", list_of({with("error", ""), ok})},
        {"null summary", list_of({with("summary", "null")})},
        {"text score", list_of({with("relevance_score", "\"58\"")})},
        {"boolean score", list_of({with("relevance_score", "true")})},
        {"score with fraction", list_of({with("relevance_score", "20.5")})},
        {"score 20.0", list_of({with("relevance_score", "20.0")})},
        {"score 2e1 and -0.0", list_of({with("relevance_score", "2e1"), with("relevance_score", "-0.0")})},
        {"score -0", list_of({with("relevance_score", "-0")})},
        {"score at the limits",
         list_of({with("relevance_score", "9223372036854775807"), with("relevance_score", "-9223372036854775808"),
                  with("relevance_score", "-9.223372036854775808e18")})},
        {"score beyond the limits",
         list_of({with("relevance_score", "9223372036854775808"), with("relevance_score", "1e19"),
                  with("relevance_score", "-9223372036854775809"), with("relevance_score", "123456789012345678901234"),
                  with("relevance_score", "9.3e18")})},
        {"score as number word", list_of({with("relevance_score", "NaN"), with("relevance_score", "Infinity"),
                                          with("relevance_score", "-Infinity"), with("relevance_score", "1e400")})},
        {"number for flag", list_of({with("content_available", "1")})},
        {"number in list", list_of({with("key_points", "[\"a\", 2]")})},
        {"nested list in list", list_of({with("matched_keywords", "[[\"a\"], \"b\"]")})},
        {"text for list", list_of({with("categories", "\"Kultur\"")})},
        {"empty lists", list_of({record_text({{"categories", "[]"}, {"key_points", "[]"}})})},
        {"entries that are no object", list_of({"[]", "\"text\"", "null", "17", "[" + ok + "]", ok})},
        {"extra members",
         list_of({record_text({},
                              ", \"notiz\": \"Küste\", \"gelesen\": {\"am\": [\"2026-12-02\", null], "
                              "\"anteil\": 20.0}, \"leer\": {}, \"gross\": 123456789012345678901234")})},
        {"repeated known member, later value counts",
         list_of({record_text({}, ", \"title\": \"Sturmflut\""),
                  record_text({{"relevance_score", "\"x\""}}, ", \"relevance_score\": 5"),
                  record_text({}, ", \"relevance_score\": \"x\""),
                  record_text({{"key_points", "[1]"}}, ", \"key_points\": [\"gut\"]")})},
        {"repeated extra member keeps its first place", list_of({record_text({}, ", \"x\": 1, \"y\": 2, \"x\": [3]")})},
        {"escaped member names", list_of({record_text({{"title", ""}}, ", \"titl\\u0065\": \"Watt\""),
                                          record_text({}, ", \"\\ud800x\": \"lone\"")})},
        {"escapes and surrogates in values",
         list_of({with("title", "\"Tab\\tQuote\\\" \\u00e4 \\ud83c\\udf0a \\ud800 \\udc00 \\/\""),
                  with("summary", "\"\\u0000 Nul\"")})},
        {"deep extra member at the limit",
         list_of({record_text(
             {}, ", \"tief\": " + std::string(JSON_MAX_DEPTH - 2, '[') + std::string(JSON_MAX_DEPTH - 2, ']'))})},
        {"deep extra member beyond the limit",
         list_of({record_text(
             {}, ", \"tief\": " + std::string(JSON_MAX_DEPTH - 1, '[') + std::string(JSON_MAX_DEPTH - 1, ']'))})},
        {"object", "{}"},
        {"text", "\"text\""},
        {"number", " 17 "},
        {"empty file", ""},
        {"blank file", " \n "},
        {"truncated", list_of({ok}).substr(0, 200)},
        {"truncated in the second record", "[\n" + ok + ",\n" + ok.substr(0, 40)},
        {"trailing comma", "[" + ok + ",]"},
        {"something after the list", list_of({ok}) + " []"},
        {"raw line break in a text", list_of({with("title", "\"Zeile\neins\"")})},
        {"malformed UTF-8 in a text", list_of({ok, with("title", "\"F\xC3\"")})},
        {"malformed UTF-8 outside texts", list_of({ok}) + "\xFF"},
        {"bad escape", list_of({with("title", "\"\\x41\"")})},
        {"number word in lower case", list_of({with("relevance_score", "nan")})},
        // The file is cut into its entries by brackets and texts.
        {"brackets, commas and escapes in texts",
         list_of({with("title", "\"] } , [ { \\\" \\\\\""), ok, with("summary", "\"\\\\\"")})},
        {"byte order mark", "\xEF\xBB\xBF" + list_of({ok})},
        {"entries that are no object", list_of({"1", "\"]\"", "[[], {\"a\": \"}\"}]", "null", ok})},
        {"deep entry at the limit",
         list_of({std::string(JSON_MAX_DEPTH - 1, '[') + std::string(JSON_MAX_DEPTH - 1, ']'), ok})},
        {"deep entry beyond the limit",
         list_of({std::string(JSON_MAX_DEPTH, '[') + std::string(JSON_MAX_DEPTH, ']'), ok})},
        {"a closing bracket too many", list_of({ok + "}", ok})},
        {"white space that JSON does not know between entries", "[" + ok + ",\f" + ok + "]"},
        {"entries across the pieces of a large file",
         [&] {
             // 3000 summaries of 700 closing brackets make more than 2 MB, so wherever the file is
             // cut into pieces, the cut is likely to fall within a text. A reader that forgets
             // there that it is inside a text would count these brackets as structure.
             std::vector<std::string> entries(3000, with("summary", ("\"" + std::string(700, ']') + "\"").c_str()));
             return list_of(entries);
         }()},
        // A large file is read in two parts at once, from an entry border
        // guessed near its middle.
        {"unusable entries in both parts of a large file",
         list_of(large_file_entries(with("relevance_score", "\"x\"")))},
        {"no JSON late in a large file", list_of(large_file_entries(ok, {{2500, with("title", "\"\\x41\"")}}))},
        {"texts that look like entry borders in a large file",
         list_of(std::vector<std::string>(3000, with("summary", ("\"" + repeated("}, {", 200) + "\"").c_str())))},
        {"a large file without white space",
         [&] {
             // Only the separators differ from list_of: entries meet as "},{" with no line feed.
             // The blanks inside each record stay.
             std::string text = "[";
             for (const std::string& entry : large_file_entries(ok)) text += (text.size() > 1 ? "," : "") + entry;
             return text + "]";
         }()},
    };
}

// Each document is written to a folder of its own and read twice, by the reference and by
// load_records. The damage cannot be seen from load_records, so it is taken from what save_records
// returns.
TEST(StoreReading, AcceptsAndRefusesWhatTheTreeReadingDid) {
    for (const Document& document : documents()) {
        SCOPED_TRACE(document.what);
        TempFolder root;
        write_file(store_path(root.path()), document.content);
        const Reading expected = reference_reading(store_path(root.path()));

        EXPECT_EQ(load_records(root.path()), expected.records);
        // Saving has to come after both readings, since it writes to the store they read. The
        // damage it returns describes the file it found there, not the empty list it is given.
        const auto damage = save_records(root.path(), {});
        if (expected.file_problem.empty() && expected.unusable_entries == 0) {
            EXPECT_FALSE(damage.has_value());
        } else {
            // An assertion, because the next lines dereference the optional. A failure here ends
            // the whole test, and the documents after this one are not tried.
            ASSERT_TRUE(damage.has_value());
            EXPECT_EQ(damage->file_problem, expected.file_problem);
            EXPECT_EQ(damage->unusable_entries, expected.unusable_entries);
        }
    }
}

// A few of the documents with the outcome written out, so that the
// reference above cannot drift along with the reader.
TEST(StoreReading, OddDocumentsGiveTheseRecords) {
    auto load = [](const std::string& content) {
        TempFolder root;
        write_file(store_path(root.path()), content);
        return load_records(root.path());
    };
    const auto twenty = load(list_of({record_text({{"relevance_score", "20.0"}})}));
    ASSERT_EQ(twenty.size(), 1u);
    EXPECT_EQ(twenty[0].relevance_score, 20);

    // Three records go in and two come out. In the second the later 5 makes up for the text score;
    // in the third the later "x" overrules the good 58 and the entry is dropped. A kind check on
    // the first value alone would get both wrong.
    const auto repeated = load(list_of({record_text({}, ", \"title\": \"Sturmflut\""),
                                        record_text({{"relevance_score", "\"x\""}}, ", \"relevance_score\": 5"),
                                        record_text({}, ", \"relevance_score\": \"x\"")}));
    ASSERT_EQ(repeated.size(), 2u);
    EXPECT_EQ(repeated[0].title, "Sturmflut");
    EXPECT_EQ(repeated[1].relevance_score, 5);

    // "x" keeps its place before "y" but takes its last value, [3]. The texts are those of the
    // serializer: lists are indented by two blanks, and 2.50 becomes 2.5.
    const auto extra = load(list_of({record_text({}, ", \"x\": 1, \"y\": 2.50, \"x\": [3]")}));
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0].extra_members,
              (std::vector<std::pair<std::string, std::string>>{{"x", "[\n  3\n]"}, {"y", "2.5"}}));

    // The escapes d83c and df0a are two halves of one character, U+1F30A, and must be joined into
    // four bytes. The lone d800 has no partner and becomes U+FFFD, the bytes EF BF BD.
    const auto escaped = load(list_of({record_text({{"title", "\"\\ud83c\\udf0a \\ud800 \\u00e4\""}})}));
    ASSERT_EQ(escaped.size(), 1u);
    EXPECT_EQ(escaped[0].title, "\xF0\x9F\x8C\x8A \xEF\xBF\xBD \xC3\xA4");
}

}  // namespace
