// Whole-file reading and atomic writing. Every save goes through
// write_file_atomically, so an interrupted write leaves the old content whole.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessholm {

// A file could not be written; what() is a German description naming the path.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How much read_file_in_pieces hands over at a time unless told otherwise.
inline constexpr std::size_t FILE_PIECE_SIZE = std::size_t{1} << 18;

// The whole content of a regular file, or empty when there is none or it cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path);
// The same in pieces of piece_size bytes (a quarter mebibyte unless given),
// handed to read_piece in order, for a file too large to hold whole; false
// when there is no regular file or it cannot be read (read_piece may have seen
// a part of it then). Only the bytes from offset `from` up to `to` are read,
// when given.
bool read_file_in_pieces(const std::filesystem::path& path, const std::function<void(std::string_view)>& read_piece,
                         std::uintmax_t from = 0, std::uintmax_t to = UINTMAX_MAX,
                         std::size_t piece_size = FILE_PIECE_SIZE);

// How long a replace keeps trying while another program holds the old file
// open: Windows replaces no file that was opened without delete sharing (an
// editor, a virus scanner), and such holds are usually brief.
inline constexpr std::chrono::milliseconds REPLACE_RETRY_LIMIT{2000};

// A content too large to hold whole is given to a writer in pieces: the
// producer calls the piece writer once per piece, in order.
using ContentPiece = std::function<void(std::string_view piece)>;
using ContentProducer = std::function<void(const ContentPiece& write)>;

// Replaces the file with the content: creates missing parent folders, writes a
// temporary file beside it, flushes it to disk and renames it over the old one
// (on Windows trying again for up to retry_limit). Throws FileError.
void write_file_atomically(const std::filesystem::path& path, std::string_view content,
                           std::chrono::milliseconds retry_limit = REPLACE_RETRY_LIMIT);
// The same for a content given in pieces.
void write_file_atomically(const std::filesystem::path& path, const ContentProducer& content,
                           std::chrono::milliseconds retry_limit = REPLACE_RETRY_LIMIT);

// Text handed to a piece writer in pieces of at most a quarter mebibyte (a
// longer single text makes a piece of its own), in the platform's line ends:
// the content of a large file is never held whole, and the buffer's memory
// is taken once and never grows.
class PieceBuffer {
public:
    explicit PieceBuffer(const ContentPiece& write_piece) : write_piece_(write_piece) { text_.reserve(PIECE_SIZE); }

    PieceBuffer& operator+=(std::string_view text) {
        if (text_.size() + text.size() > PIECE_SIZE) flush();
        text_ += text;
        return *this;
    }
    PieceBuffer& operator+=(char c) {
        if (text_.size() == PIECE_SIZE) flush();
        text_ += c;
        return *this;
    }
    // Writes what is left; the last call.
    void finish() { flush(); }

private:
    void flush();

    static constexpr std::size_t PIECE_SIZE = std::size_t{1} << 18;
    const ContentPiece& write_piece_;
    std::string text_;
};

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

// Text written with "\n" in the platform's line ends (CR LF on Windows).
std::string to_platform_line_ends(std::string_view text);
// The same, taking the text: elsewhere than on Windows it is returned as it is, not copied.
std::string with_platform_line_ends(std::string text);

// Keeps an existing file that could not be used as
// "<name>.unbrauchbar-YYYYMMDD-HHMMSS" (local time; "-2", "-3" ... appended
// when that name is taken) beside it, so that a save never silently replaces
// it: a readable file is copied (written atomically, the original stays until
// the save replaces it), anything else at the path is moved there. Returns the
// new path, or empty when nothing was there. Throws FileError.
std::filesystem::path keep_unusable_file_aside(const std::filesystem::path& path);

// The path as UTF-8 text, for messages.
std::string path_to_utf8(const std::filesystem::path& path);
// The path that UTF-8 text names (on Windows the UTF-16 path, not the ANSI code page's).
std::filesystem::path path_from_utf8(std::string_view text);

// A German description of a system error code, for messages the user sees.
std::string describe_system_error(int error_code);

}  // namespace tessholm
