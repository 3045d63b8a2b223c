#include "tessholm/store/read_state.h"
#include "temp_folder.h"
#include "tessholm/files/line_ends.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tessholm;
using tessholm::test::read_file;
using tessholm::test::TempFolder;
using tessholm::test::write_file;
namespace fs = std::filesystem;

namespace {

using Ids = std::unordered_set<std::string>;

std::vector<ArticleRecord> records_with_ids(const std::vector<std::string>& ids) {
    std::vector<ArticleRecord> records(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) records[i].record_id = ids[i];
    return records;
}

std::vector<fs::path> kept_copies(const fs::path& root) {
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(root / "data"))
        if (entry.path().filename().string().starts_with("read_state.json.unbrauchbar-"))
            copies.push_back(entry.path());
    return copies;
}

TEST(ReadState, SavedIdsReadBackSortedInTheFileLayout) {
    TempFolder folder;
    save_read_state(folder.path(), {"c", "a", "b"});
    EXPECT_EQ(read_file(read_state_path(folder.path())),
              with_platform_line_ends("{\n  \"read_ids\": [\n    \"a\",\n    \"b\",\n    \"c\"\n  ]\n}"));
    // A usable file is taken as it is, whatever the store holds.
    const ReadStateLoad load = load_read_state(folder.path(), records_with_ids({"a", "z"}));
    EXPECT_EQ(load.read_ids, Ids({"a", "b", "c"}));
    EXPECT_TRUE(load.problem.empty());
    EXPECT_TRUE(kept_copies(folder.path()).empty());
}

TEST(ReadState, AMissingFileCountsTheStoreAsReadAndIsWritten) {
    TempFolder folder;
    const ReadStateLoad load = load_read_state(folder.path(), records_with_ids({"x", "y"}));
    EXPECT_EQ(load.read_ids, Ids({"x", "y"}));
    EXPECT_TRUE(load.problem.empty() && load.write_problem.empty() && load.kept_copy.empty());
    EXPECT_EQ(load_read_state(folder.path(), records_with_ids({"x", "y", "neu"})).read_ids, Ids({"x", "y"}));

    // A run seeds only a missing file.
    TempFolder other;
    seed_read_state_if_missing(other.path(), records_with_ids({"alt"}));
    seed_read_state_if_missing(other.path(), records_with_ids({"alt", "neu"}));
    EXPECT_EQ(load_read_state(other.path(), {}).read_ids, Ids({"alt"}));
}

TEST(ReadState, AnUnusableFileIsKeptAsideAndTheStoreCountsAsRead) {
    struct Case {
        std::string content;
        std::string problem;
    };
    const Case cases[] = {
        {"{\"read_ids\": [\"a\"", "kein gültiges JSON in Zeile 1"},
        {"[\"a\"]", "keine Liste gelesener Artikel"},
        {"{\"read_ids\": [\"a\", 7]}", "keine Liste gelesener Artikel"},
        {"", "die Datei ist leer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        TempFolder folder;
        write_file(read_state_path(folder.path()), c.content);
        const ReadStateLoad load = load_read_state(folder.path(), records_with_ids({"p", "q"}));
        EXPECT_EQ(load.read_ids, Ids({"p", "q"}));
        EXPECT_EQ(load.problem, c.problem);
        const auto copies = kept_copies(folder.path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(load.kept_copy, copies[0]);
        EXPECT_EQ(read_file(copies[0]), c.content);
        EXPECT_EQ(damaged_read_state_notice(load), "Der Lesestand war unbrauchbar (" + c.problem +
                                                       "); die alte Datei liegt als " + copies[0].filename().string() +
                                                       " bereit. Alle Artikel gelten als gelesen.");
        // The file written in its place is usable.
        EXPECT_EQ(load_read_state(folder.path(), {}).read_ids, Ids({"p", "q"}));
    }
}

TEST(ReadState, AFileThatCannotBeWrittenLeavesTheStateInMemory) {
    TempFolder folder;
    write_file(folder / "data", "kein Ordner");
    const ReadStateLoad load = load_read_state(folder.path(), records_with_ids({"a"}));
    EXPECT_EQ(load.read_ids, Ids({"a"}));
    EXPECT_FALSE(load.write_problem.empty());
    EXPECT_THROW(save_read_state(folder.path(), {"a"}), FileError);
}

}  // namespace
