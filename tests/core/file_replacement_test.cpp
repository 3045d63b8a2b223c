// Files replaced together: a replace that fails puts back the ones before it.
#include "tessholm/files/file_replacement.h"
#include "temp_folder.h"
#include "tessholm/files/file_error.h"
#include "tessholm/files/path_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace tessholm;
using tessholm::test::read_file;
using tessholm::test::TempFolder;
using tessholm::test::write_file;

namespace {

// Counts direct children, not the whole tree: a folder with content counts as one entry. The tests
// use it to notice temporary files left beside the targets.
int entries_in(const std::filesystem::path& folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

}  // namespace

TEST(FileReplacement, ReplacesEveryStagedFileOnCommit) {
    TempFolder root;
    write_file(root / "a.txt", "alt");
    {
        // The inner block ends the replacement before the checks, so they also cover what its
        // destructor does to the folder.
        FileReplacement replacement;
        replacement.stage(root / "a.txt", "neu");
        replacement.stage(root / "sub" / "b.txt", "neu b");
        EXPECT_EQ(read_file(root / "a.txt"), "alt");  // nothing replaced before the commit
        replacement.commit();
    }
    EXPECT_EQ(read_file(root / "a.txt"), "neu");
    EXPECT_EQ(read_file(root / "sub" / "b.txt"), "neu b");
    // The two entries are a.txt and the folder sub, which did not exist before and comes with
    // b.txt.
    EXPECT_EQ(entries_in(root.path()), 2);
}

TEST(FileReplacement, AFailedReplacePutsBackTheFilesReplacedBefore) {
    TempFolder root;
    write_file(root / "a.txt", "alt a");
    // A folder with content in place of the third file: no file can replace it.
    write_file(root / "c.txt" / "inhalt", "x");
    std::string message;
    {
        FileReplacement replacement(std::chrono::milliseconds(100));
        replacement.stage(root / "a.txt", "neu a");
        replacement.stage(root / "b.txt", "neu b");
        replacement.stage(root / "c.txt", "neu c");
        // Staged behind the file that fails, so commit never gets to put it in place. The two
        // files before c.txt cover the putting back, this one the dropping of what is still
        // staged.
        replacement.stage(root / "d.txt", "neu d");
        try {
            replacement.commit();
        } catch (const FileError& error) {
            message = error.what();
        }
    }
    // If commit throws no FileError, message stays empty and this check fails, so a missing error
    // cannot pass unnoticed.
    EXPECT_TRUE(message.starts_with("Die Datei " + path_to_utf8(root / "c.txt") + " konnte nicht ersetzt werden: "))
        << message;
    EXPECT_EQ(read_file(root / "a.txt"), "alt a");
    // b.txt had no earlier content, so putting it back means removing it again, while a.txt gets
    // its old text.
    EXPECT_FALSE(std::filesystem::exists(root / "b.txt"));
    EXPECT_FALSE(std::filesystem::exists(root / "d.txt"));
    EXPECT_EQ(entries_in(root.path()), 2);  // a.txt and the folder: no temporary file left
}

TEST(FileReplacement, UncommittedStagesLeaveNoTrace) {
    TempFolder root;
    write_file(root / "a.txt", "alt");
    {
        // The block ends without a commit, so the destructor has to discard the staged file. The
        // one entry counted below is a.txt.
        FileReplacement replacement;
        replacement.stage(root / "a.txt", "neu");
    }
    EXPECT_EQ(read_file(root / "a.txt"), "alt");
    EXPECT_EQ(entries_in(root.path()), 1);
}

TEST(FileReplacement, FilesTakenOverAreCommittedWithTheOwnOnes) {
    TempFolder root;
    write_file(root / "a.txt", "alt a");
    {
        FileReplacement replacement;
        replacement.stage(root / "a.txt", "neu a");
        {
            FileReplacement other;
            other.stage(root / "b.txt", "neu b");
            // Has to come before other is destroyed, because a replacement discards what it still
            // holds when it ends uncommitted.
            replacement.take_over(other);
        }  // other no longer owns the staged file: it stays for the commit
        replacement.commit();
    }
    EXPECT_EQ(read_file(root / "a.txt"), "neu a");
    EXPECT_EQ(read_file(root / "b.txt"), "neu b");
    EXPECT_EQ(entries_in(root.path()), 2);
}
