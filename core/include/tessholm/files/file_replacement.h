// Atomic writing. Every save goes through write_file_atomically or a
// FileReplacement, so an interrupted write leaves the old content whole.
#pragma once

#include "tessholm/files/content_pieces.h"
#include "tessholm/files/file_error.h"

#include <chrono>
#include <filesystem>
#include <string_view>
#include <vector>

namespace tessholm {

// How long a replace keeps trying while another program holds the old file
// open: Windows replaces no file that was opened without delete sharing (an
// editor, a virus scanner), and such holds are usually brief.
inline constexpr std::chrono::milliseconds REPLACE_RETRY_LIMIT{2000};

// Replaces the file with the content: creates missing parent folders, writes a
// temporary file beside it, flushes it to disk and renames it over the old one
// (on Windows trying again for up to retry_limit). Throws FileError.
void write_file_atomically(const std::filesystem::path& path, std::string_view content,
                           std::chrono::milliseconds retry_limit = REPLACE_RETRY_LIMIT);
// The same for a content given in pieces.
void write_file_atomically(const std::filesystem::path& path, const ContentProducer& content,
                           std::chrono::milliseconds retry_limit = REPLACE_RETRY_LIMIT);

// Files that change together. stage() writes each content into a temporary
// file beside its target, which a failure leaves untouched; commit() then
// replaces the targets in the order staged. When a replace still fails, the
// targets replaced before it get their previous content back, so the files
// never disagree, and commit() throws the FileError. Uncommitted temporary
// files are removed with the object.
class FileReplacement {
public:
    explicit FileReplacement(std::chrono::milliseconds retry_limit = REPLACE_RETRY_LIMIT);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void stage(const std::filesystem::path& path, std::string_view content);
    // The same for a content given in pieces.
    void stage_pieces(const std::filesystem::path& path, const ContentProducer& content);
    // Takes over the files staged in other (which may have been staged on
    // another thread meanwhile); they are committed after those staged here.
    void take_over(FileReplacement& other);
    void commit();

private:
    struct Staged {
        std::filesystem::path target;
        std::filesystem::path temporary;
    };
    std::chrono::milliseconds retry_limit_;
    std::vector<Staged> staged_;
};

// Removes the temporary files that an interrupted write of the file at path
// left beside it ("<name>.tmp-<digits>-<digits>", as written above) and
// nothing else. Only for a file that no other writer may be writing meanwhile.
void remove_leftover_temporaries(const std::filesystem::path& path);

}  // namespace tessholm
