/*
 * Checks that article records survive the way into the JSON store and back, and that a store which
 * cannot be read in full is set aside before it is replaced. The tests work in a TempFolder and
 * prepare the store either through save_records or as raw text, which can hold damage that no
 * ArticleRecord can express. They then compare what load_records returns, or the file itself, byte
 * for byte. save_records looks at the old file before it writes: its result is empty when nothing
 * would be lost, and otherwise tells what was damaged and where the copy lies. load_records
 * reports no damage, it just leaves out what it cannot read.
 */
#include "tessholm/store/article_store.h"
#include "temp_folder.h"
#include "tessholm/files/file_error.h"
#include "tessholm/files/line_ends.h"
#include "tessholm/files/unusable_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#ifndef _WIN32
#include <sys/resource.h>
#include <csignal>
#endif

using namespace tessholm;
using tessholm::test::read_file;
using tessholm::test::TempFolder;
using tessholm::test::write_file;

namespace {

// The summary holds quotes and a tab, which JSON has to escape. The category "Kultur" is not among
// those that loading gives for the titles tested here, so a list that was merely read back can be
// told from a recomputed one.
ArticleRecord sample_record(const std::string& id, const std::string& title) {
    ArticleRecord record;
    record.record_id = id;
    record.title = title;
    record.url = "https://example.org/" + id;
    record.final_url = record.url;
    record.source = "Inselbote";
    record.published = "2026-12-01T08:00:00+00:00";
    record.fetched_at = "2026-12-01T09:00:00+00:00";
    record.relevance_score = 58;
    record.relevance_label = "mittel";
    record.categories = {"Kultur"};
    record.source_assessment = "Quelle nicht automatisch verifiziert";
    record.summary = "Die \"Inselbahn\" fährt\twieder.";
    record.key_points = {"Die Inselbahn fährt wieder."};
    record.matched_keywords = {"Tessholm"};
    record.content_available = true;
    record.error = "";
    return record;
}

// Goes round save_records, so the array can hold elements that are no record at all.
void write_store(const TempFolder& root, const Json& content) {
    write_file(store_path(root.path()), serialize_json(content));
}

}  // namespace

TEST(Store, MissingOrUnusableFileGivesNoRecords) {
    TempFolder root;
    EXPECT_TRUE(load_records(root.path()).empty());
    // In turn: two JSON values that are no array, an array cut short, a trailing comma, and a byte
    // order mark before a text with the byte FF, which never occurs in UTF-8.
    for (const char* content : {"{}", "\"text\"", "[", "[1,]", "\xEF\xBB\xBF[\"\xFF\"]"}) {
        write_file(store_path(root.path()), content);
        EXPECT_TRUE(load_records(root.path()).empty()) << content;
    }
}

TEST(Store, SaveAndLoadGiveTheSameRecordsWithCategoriesRecomputed) {
    TempFolder root;
    std::vector<ArticleRecord> records = {sample_record("a", "Neue Fähre nach Tessholm"),
                                          sample_record("b", "Konzert am Strand")};
    save_records(root.path(), records);
    auto loaded = load_records(root.path());
    ASSERT_EQ(loaded.size(), 2u);
    // Both records were saved with "Kultur". Loading derives the list anew, so the expected
    // records are changed first and can then be compared whole, every other field unchanged.
    records[0].categories = {"Verkehr"};
    records[1].categories = {"Tourismus", "Veranstaltung"};
    EXPECT_EQ(loaded, records);
}

// Compares the whole text, so the order of the members, the indentation by two spaces, the
// escapes, the unescaped umlauts and the lack of a line break at the end are all fixed. A change
// to any of them would alter every store on its next save.
TEST(Store, WritesSixteenMembersInFieldOrderWithTheFileLayout) {
    TempFolder root;
    save_records(root.path(), {sample_record("a", "Fähre")});
    // Written with the platform's line ends (CR LF on Windows).
    EXPECT_EQ(read_file(store_path(root.path())),
              to_platform_line_ends("[\n"
                                    "  {\n"
                                    "    \"record_id\": \"a\",\n"
                                    "    \"title\": \"Fähre\",\n"
                                    "    \"url\": \"https://example.org/a\",\n"
                                    "    \"final_url\": \"https://example.org/a\",\n"
                                    "    \"source\": \"Inselbote\",\n"
                                    "    \"published\": \"2026-12-01T08:00:00+00:00\",\n"
                                    "    \"fetched_at\": \"2026-12-01T09:00:00+00:00\",\n"
                                    "    \"relevance_score\": 58,\n"
                                    "    \"relevance_label\": \"mittel\",\n"
                                    "    \"categories\": [\n"
                                    "      \"Kultur\"\n"
                                    "    ],\n"
                                    "    \"source_assessment\": \"Quelle nicht automatisch verifiziert\",\n"
                                    "    \"summary\": \"Die \\\"Inselbahn\\\" fährt\\twieder.\",\n"
                                    "    \"key_points\": [\n"
                                    "      \"Die Inselbahn fährt wieder.\"\n"
                                    "    ],\n"
                                    "    \"matched_keywords\": [\n"
                                    "      \"Tessholm\"\n"
                                    "    ],\n"
                                    "    \"content_available\": true,\n"
                                    "    \"error\": \"\"\n"
                                    "  }\n"
                                    "]"));
    // An empty list is written without any line break, so the expected text needs no conversion to
    // the platform's line ends.
    save_records(root.path(), {});
    EXPECT_EQ(read_file(store_path(root.path())), "[]");
}

// Holds save_records to the text that serialize_json gives for an array of the same records.
// Whoever changes the layout of one has to change the other.
TEST(Store, WritesWhatTheGenericJsonWriterWrites) {
    // Covers what the sample record lacks: empty lists, a negative score, false, and a title with
    // a control character and a backslash, which JSON must escape, next to a slash, which it need
    // not.
    ArticleRecord empty_lists = sample_record("leer", "Ohne Listen \x01 \\ /");
    empty_lists.categories.clear();
    empty_lists.key_points.clear();
    empty_lists.matched_keywords.clear();
    empty_lists.relevance_score = -3;
    empty_lists.content_available = false;
    // The record with empty lists stands between two full ones, so the separators before and after
    // it are checked as well.
    std::vector<ArticleRecord> records = {sample_record("a", "Fähre"), empty_lists, sample_record("b", "Sturm")};
    Json array = Json::array();
    for (const auto& record : records) array.push_back(record_to_json(record));

    TempFolder root;
    save_records(root.path(), records);
    EXPECT_EQ(read_file(store_path(root.path())), to_platform_line_ends(serialize_json(array)));
}

// A store of several mebibytes is written in pieces; the file is the same.
TEST(Store, ALargeStoreIsWrittenWhole) {
    std::vector<ArticleRecord> records;
    Json array = Json::array();
    for (int i = 0; i < 3000; ++i) {
        records.push_back(sample_record("id" + std::to_string(i), "Fähre " + std::to_string(i)));
        // The number at the end makes each summary different, so a piece that is lost, doubled or
        // out of place changes the text and cannot go unnoticed among equal records.
        records.back().summary = std::string(600, 'x') + "\n" + std::to_string(i);
        array.push_back(record_to_json(records.back()));
    }
    TempFolder root;
    save_records(root.path(), records);
    const std::string saved = read_file(store_path(root.path()));
    // 3u << 20 is 3,145,728 bytes, about 1049 for each of the 3000 records, of which the filler
    // gives 600. This guards the test itself: a shorter sample record could shrink the file until
    // it no longer showed anything about large stores.
    EXPECT_GT(saved.size(), 3u << 20);
    EXPECT_EQ(saved, to_platform_line_ends(serialize_json(array)));
}

TEST(Store, SkipsElementsThatAreNoRecord) {
    Json complete = record_to_json(sample_record("ok", "Sturm auf Tessholm"));
    // Copies the complete record and changes the copy in one respect, so a skipped element can be
    // put down to that change alone.
    auto changed = [&](auto change) {
        Json copy = complete;
        change(copy);
        return copy;
    };
    // Besides missing members and wrong types, the score is tried with values that are numbers but
    // fit no integer field: 58.5 has a fraction, and 1e19 is whole but above the largest signed
    // 64-bit integer, about 9.22e18. The stored categories must be a list even though loading
    // replaces them.
    Json content = Json::array({
        changed([](Json& r) { r.erase("error"); }),
        changed([](Json& r) { r["summary"] = nullptr; }),
        changed([](Json& r) { r["relevance_score"] = "58"; }),
        changed([](Json& r) { r["relevance_score"] = 58.5; }),
        changed([](Json& r) { r["relevance_score"] = 1e19; }),
        changed([](Json& r) { r["relevance_score"] = std::numeric_limits<double>::infinity(); }),
        changed([](Json& r) { r["relevance_score"] = true; }),
        changed([](Json& r) { r["content_available"] = 1; }),
        changed([](Json& r) {
            // The first entry is a text, so a check that stopped after one entry would let this
            // list through.
            r["key_points"] = Json::array({"a", 2});
        }),
        changed([](Json& r) { r["categories"] = "Kultur"; }),
        Json::array(),
        "text",
        complete,
    });
    TempFolder root;
    write_store(root, content);
    auto loaded = load_records(root.path());
    // The complete record stands last, so reading has to go on past every element it skips.
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].record_id, "ok");
    EXPECT_EQ(loaded[0].categories, std::vector<std::string>{"Wetter und Unwetter"});
}

// The files of data/ whose name begins with articles.json.unbrauchbar-.
std::vector<std::filesystem::path> kept_copies(const TempFolder& root) {
    std::vector<std::filesystem::path> copies;
    // The iterator throws when the data folder does not exist, so a store must have been written
    // before this is called.
    for (const auto& entry : std::filesystem::directory_iterator(root / "data"))
        if (entry.path().filename().string().starts_with("articles.json.unbrauchbar-")) copies.push_back(entry.path());
    // A directory is listed in no fixed order; sorting lets callers compare the result with an
    // expected list.
    std::sort(copies.begin(), copies.end());
    return copies;
}

TEST(Store, SaveKeepsAnUnusableStoreAsideAndAUsableOneNot) {
    TempFolder root;
    write_file(store_path(root.path()), "[{\"record_id\": \"abgeschnitten");
    auto damage = save_records(root.path(), {sample_record("a", "Fähre")});
    auto copies = kept_copies(root);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(read_file(copies[0]), "[{\"record_id\": \"abgeschnitten");
    ASSERT_TRUE(damage.has_value());
    EXPECT_EQ(damage->kept_copy, copies[0]);
    EXPECT_EQ(damaged_store_notice(*damage),
              "Der Artikelspeicher war unbrauchbar (kein gültiges JSON in Zeile 1); "
              "die alte Datei liegt als " +
                  copies[0].filename().string() + " bereit.");
    // Local time in a form fit for file names on every system: YYYYMMDD-HHMMSS.
    const std::string stamp = copies[0].filename().string().substr(std::string("articles.json.unbrauchbar-").size());
    // Eight digits for the date, a hyphen and six digits for the time make 15 characters. The next
    // check looks at which characters occur, not at where the hyphen stands.
    EXPECT_EQ(stamp.size(), 15u) << stamp;
    EXPECT_EQ(stamp.find_first_not_of("0123456789-"), std::string::npos) << stamp;

    // The store now holds what the save above wrote. It is usable, so it is replaced without a
    // report, and the number of copies stays at one.
    EXPECT_FALSE(save_records(root.path(), {}).has_value());
    EXPECT_EQ(kept_copies(root).size(), 1u);
}

// A run stopped after it had set the damaged store aside leaves the store as
// it was: the next run names the copy there instead of making another; a
// store damaged otherwise gets a copy of its own.
TEST(Store, AStoreKeptAsideBeforeIsNotCopiedAgain) {
    TempFolder root;
    write_file(store_path(root.path()), "[{\"record_id\": \"abgeschnitten");
    // Called alone, this sets the copy aside without the write that follows it in a save, so the
    // damaged store is still in its place for save_records to find.
    const std::filesystem::path first = keep_unusable_file_aside(store_path(root.path()));
    auto damage = save_records(root.path(), {sample_record("a", "Fähre")});
    ASSERT_TRUE(damage.has_value());
    // The damage is reported although this save made no copy; otherwise nobody would learn where
    // the old file lies.
    EXPECT_EQ(damage->kept_copy, first);
    EXPECT_EQ(kept_copies(root), std::vector<std::filesystem::path>{first});

    // A copy already exists and only the content differs, so whether a store counts as kept must
    // depend on what the copy holds.
    write_file(store_path(root.path()), "[{\"record_id\": \"anders abgeschnitten");
    damage = save_records(root.path(), {sample_record("a", "Fähre")});
    ASSERT_TRUE(damage.has_value());
    EXPECT_NE(damage->kept_copy, first);
    EXPECT_EQ(kept_copies(root).size(), 2u);
    EXPECT_EQ(read_file(damage->kept_copy), "[{\"record_id\": \"anders abgeschnitten");
}

// One complete record and one that differs from it in a single way: what
// loads, and whether the next save keeps the file as it was.
TEST(Store, OneOddEntryIsReadWhereNothingIsLostAndOtherwiseKeptBySaving) {
    // The member loads also chooses which half of the checks below runs. A case that does not load
    // has no saved form to look for, so its saved_as is null.
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        bool loads;
        const char* saved_as;  // when it loads: how the next save writes what was odd
    };
    // The line runs between 20.0 and 20.5: the first can become the integer 20 without losing
    // anything, the second cannot, so its entry is unusable. An unknown member is no reason to
    // refuse an entry, because it is kept and written back.
    const Case cases[] = {
        {"extra member",
         [](Json& r) {
             r["gelesen"] = Json::object({{"anteil", 2.50}});
         },
         true, "    \"error\": \"\",\n    \"gelesen\": {\n      \"anteil\": 2.5\n    }\n  }"},
        {"whole number as 20.0", [](Json& r) { r["relevance_score"] = 20.0; }, true, "\"relevance_score\": 20,"},
        {"number with a fraction", [](Json& r) { r["relevance_score"] = 20.5; }, false, nullptr},
        {"null summary", [](Json& r) { r["summary"] = nullptr; }, false, nullptr},
        {"missing member", [](Json& r) { r.erase("source"); }, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json odd = record_to_json(sample_record("odd", "Sturmflut"));
        c.change(odd);
        // The good record comes first, so the odd one has index 1 in the file, in the loaded
        // records and in the file saved again.
        const std::string original = serialize_json(Json::array({record_to_json(sample_record("ok", "Fähre")), odd}));
        TempFolder root;
        write_file(store_path(root.path()), original);

        const auto records = load_records(root.path());
        ASSERT_EQ(records.size(), c.loads ? 2u : 1u);
        // An entry that failed to load is missing from records, so the report about it has to come
        // from the old file, which save_records reads itself before replacing it.
        const auto damage = save_records(root.path(), records);
        if (c.loads) {
            EXPECT_FALSE(damage.has_value());
            EXPECT_TRUE(kept_copies(root).empty());
            // Saved again, the entry reads back as it was given.
            const std::string saved = read_file(store_path(root.path()));
            // saved_as may span several lines, so it is converted to the platform's line ends
            // before the search.
            EXPECT_NE(saved.find(to_platform_line_ends(c.saved_as)), std::string::npos) << saved;
            // Loading recomputed the categories, so odd takes them over before the comparison.
            // Numbers compare by value: the 20 in the file equals the 20.0 in odd.
            odd["categories"] = records[1].categories;
            EXPECT_EQ(parse_json(saved).value_or(Json()).at(1), odd);
        } else {
            ASSERT_TRUE(damage.has_value());
            EXPECT_EQ(damage->unusable_entries, 1u);
            EXPECT_EQ(damaged_store_notice(*damage),
                      "1 Eintrag des Artikelspeichers war unbrauchbar; die alte Datei "
                      "liegt als " +
                          damage->kept_copy.filename().string() + " bereit.");
            ASSERT_EQ(kept_copies(root).size(), 1u);
            // The copy is the whole old file, including the good record, and not just the entry
            // that could not be read.
            EXPECT_EQ(read_file(kept_copies(root)[0]), original);
        }
    }
}

TEST(Store, ExtraMembersAreWrittenBackAfterTheKnownFieldsInTheFileLayout) {
    // A file as the program writes it, of two records: the first with extra
    // members (nested, with a number form that must not change), the second without.
    ArticleRecord plain = sample_record("b", "Sturm");
    plain.categories = {"Wetter und Unwetter"};  // as loading recomputes them
    std::string second = serialize_json(Json::array({record_to_json(plain)}));
    // The array reads "[\n", the record, "\n]". Two characters go in front and two at the end,
    // hence the length less 4.
    second = second.substr(2, second.size() - 4);  // the record alone, with its indentation
    // The stored categories are already those that loading gives for this title; with others,
    // recomputing them would change the file and hide whether the rest stayed the same. The nested
    // 20.0 must keep its form, unlike a score of 20.0, which becomes 20.
    const std::string file =
        "[\n"
        "  {\n"
        "    \"record_id\": \"a\",\n"
        "    \"title\": \"Fähre\",\n"
        "    \"url\": \"https://example.org/a\",\n"
        "    \"final_url\": \"https://example.org/a\",\n"
        "    \"source\": \"Inselbote\",\n"
        "    \"published\": \"2026-12-01T08:00:00+00:00\",\n"
        "    \"fetched_at\": \"2026-12-01T09:00:00+00:00\",\n"
        "    \"relevance_score\": 58,\n"
        "    \"relevance_label\": \"mittel\",\n"
        "    \"categories\": [\n"
        "      \"Verkehr\"\n"
        "    ],\n"
        "    \"source_assessment\": \"Quelle nicht automatisch verifiziert\",\n"
        "    \"summary\": \"Die \\\"Inselbahn\\\" fährt\\twieder.\",\n"
        "    \"key_points\": [],\n"
        "    \"matched_keywords\": [],\n"
        "    \"content_available\": true,\n"
        "    \"error\": \"\",\n"
        "    \"notiz\": \"Küste\",\n"
        "    \"gelesen\": {\n"
        "      \"am\": [\n"
        "        \"2026-12-02\",\n"
        "        null\n"
        "      ],\n"
        "      \"anteil\": 20.0\n"
        "    },\n"
        "    \"leer\": {}\n"
        "  },\n" +
        second + "\n]";
    TempFolder root;
    write_file(store_path(root.path()), file);
    const auto records = load_records(root.path());
    ASSERT_EQ(records.size(), 2u);
    // notiz, gelesen and leer; what is nested inside gelesen does not count.
    EXPECT_EQ(records[0].extra_members.size(), 3u);
    EXPECT_TRUE(records[1].extra_members.empty());
    EXPECT_FALSE(save_records(root.path(), records).has_value());
    // The file was put there with plain line feeds, while saving uses the platform's line ends, so
    // only the expected text is converted.
    EXPECT_EQ(read_file(store_path(root.path())), to_platform_line_ends(file));
}

TEST(Store, TwoDamagedStoresInOneSecondAreKeptUnderTwoNames) {
    TempFolder root;
    write_file(store_path(root.path()), "erstens");
    save_records(root.path(), {});
    // Replaces the valid store that the save before has written, so that the second save meets a
    // damaged file again.
    write_file(store_path(root.path()), "zweitens");
    save_records(root.path(), {});
    auto copies = kept_copies(root);
    ASSERT_EQ(copies.size(), 2u);
    // Both saves will normally fall into the same second, where the time stamp alone would give
    // one name for both and the second copy could take the place of the first.
    EXPECT_NE(copies[0], copies[1]);
    // The order of the names need not be the order of saving, so the contents are sorted before
    // they are compared.
    std::vector<std::string> contents = {read_file(copies[0]), read_file(copies[1])};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"erstens", "zweitens"}));
}

TEST(Store, FailedSaveLeavesThePreviousFileWholeAndSaysWhy) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no file size limit (setrlimit) to make a write fail halfway";
#else
    TempFolder root;
    save_records(root.path(), {sample_record("a", "Fähre")});
    auto before = read_file(store_path(root.path()));

    // A file size limit makes the write fail halfway, also for root.
    std::signal(SIGXFSZ, SIG_IGN);
    // By default the system ends a process with SIGXFSZ when it writes past the limit. With the
    // signal ignored the write returns an error instead, which save_records can report. The old
    // limit is fetched here to be put back below.
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small_limit = old_limit;
    // Five records take more than 1000 bytes, so the write starts and then breaks off. Only the
    // soft limit is lowered: a process without privileges may raise it again up to the hard limit,
    // but could not raise the hard limit.
    small_limit.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small_limit);
    // Stays empty when nothing is thrown, so the search for the message below fails in that case
    // too.
    std::string message;
    try {
        save_records(root.path(), std::vector<ArticleRecord>(5, sample_record("b", "Sturm")));
    } catch (const FileError& error) {
        message = error.what();
    }
    // Put back before the checks, because the limit holds for the whole process and would cut
    // short any larger file written later.
    setrlimit(RLIMIT_FSIZE, &old_limit);

    EXPECT_NE(message.find("articles.json konnte nicht geschrieben werden: Die Datei ist zu groß"), std::string::npos)
        << message;
    EXPECT_EQ(read_file(store_path(root.path())), before);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root / "data")) ++files;
    EXPECT_EQ(files, 1);  // no temporary file left behind
#endif
}

TEST(Store, FailedSaveWhenTheDataFolderCannotBeMade) {
    TempFolder root;
    // A file in place of the folder stops root as well, which missing write permission would not.
    write_file(root / "data", "eine Datei, kein Ordner");
    EXPECT_THROW(save_records(root.path(), {}), FileError);
    // The file in the way belongs to the user and must not be removed to make room for the folder.
    EXPECT_EQ(read_file(root / "data"), "eine Datei, kein Ordner");
}
