#include "tessholm/store/article_store.h"
#include "temp_folder.h"
#include "tessholm/json/files.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <csignal>
#endif

using namespace tessholm;
using tessholm::test::read_file;
using tessholm::test::TempFolder;
using tessholm::test::write_file;

namespace {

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

void write_store(const TempFolder& root, const Json& content) {
    write_file(store_path(root.path()), serialize_json(content));
}

}  // namespace

TEST(Store, MissingOrUnusableFileGivesNoRecords) {
    TempFolder root;
    EXPECT_TRUE(load_records(root.path()).empty());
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
    records[0].categories = {"Verkehr"};
    records[1].categories = {"Tourismus", "Veranstaltung"};
    EXPECT_EQ(loaded, records);
}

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
    save_records(root.path(), {});
    EXPECT_EQ(read_file(store_path(root.path())), "[]");
}

TEST(Store, WritesWhatTheGenericJsonWriterWrites) {
    ArticleRecord empty_lists = sample_record("leer", "Ohne Listen \x01 \\ /");
    empty_lists.categories.clear();
    empty_lists.key_points.clear();
    empty_lists.matched_keywords.clear();
    empty_lists.relevance_score = -3;
    empty_lists.content_available = false;
    std::vector<ArticleRecord> records = {sample_record("a", "Fähre"), empty_lists, sample_record("b", "Sturm")};
    Json array = Json::array();
    for (const auto& record : records) array.push_back(record_to_json(record));

    TempFolder root;
    save_records(root.path(), records);
    EXPECT_EQ(read_file(store_path(root.path())), to_platform_line_ends(serialize_json(array)));
}

TEST(Store, SkipsElementsThatAreNotExactlyARecord) {
    Json complete = record_to_json(sample_record("ok", "Sturm auf Tessholm"));
    auto changed = [&](auto change) {
        Json copy = complete;
        change(copy);
        return copy;
    };
    Json content = Json::array({
        changed([](Json& r) { r.erase("error"); }),
        changed([](Json& r) { r["extra"] = 1; }),
        changed([](Json& r) { r["summary"] = nullptr; }),
        changed([](Json& r) { r["relevance_score"] = "58"; }),
        changed([](Json& r) { r["relevance_score"] = 58.0; }),
        changed([](Json& r) { r["relevance_score"] = true; }),
        changed([](Json& r) { r["content_available"] = 1; }),
        changed([](Json& r) {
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
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].record_id, "ok");
    EXPECT_EQ(loaded[0].categories, std::vector<std::string>{"Wetter und Unwetter"});
}

TEST(Store, SaveKeepsAnUnusableStoreAsideAndAUsableOneNot) {
    TempFolder root;
    write_file(store_path(root.path()), "[{\"record_id\": \"abgeschnitten");
    save_records(root.path(), {sample_record("a", "Fähre")});
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root / "data"))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 2u);
    auto aside = names[0] == "articles.json" ? names[1] : names[0];
    EXPECT_TRUE(aside.starts_with("articles.json.unbrauchbar-")) << aside;
    EXPECT_EQ(read_file(root / "data" / aside), "[{\"record_id\": \"abgeschnitten");

    save_records(root.path(), {});
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root / "data")) ++files;
    EXPECT_EQ(files, 2);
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
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small_limit = old_limit;
    small_limit.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small_limit);
    std::string message;
    try {
        save_records(root.path(), std::vector<ArticleRecord>(5, sample_record("b", "Sturm")));
    } catch (const FileError& error) {
        message = error.what();
    }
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
    write_file(root / "data", "eine Datei, kein Ordner");
    EXPECT_THROW(save_records(root.path(), {}), FileError);
    EXPECT_EQ(read_file(root / "data"), "eine Datei, kein Ordner");
}
