// Whole-file reading and atomic writing. Every save goes through
// write_file_atomically, so an interrupted write leaves the old content whole.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessholm {

// A file could not be written; what() is a German description naming the path.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole content of a regular file, or empty when there is none or it cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path);

// Replaces the file with the content: creates missing parent folders, writes a
// temporary file beside it, flushes it to disk and renames it over the old one.
// Throws FileError.
void write_file_atomically(const std::filesystem::path& path, std::string_view content);

// Text written with "\n" in the platform's line ends (CR LF on Windows).
std::string to_platform_line_ends(std::string_view text);

// Renames an existing file that could not be used to
// "<name>.unbrauchbar-YYYYMMDD-HHMMSS" (local time) beside it, so that a save
// never silently replaces it. Returns the new path, or empty when nothing was moved.
std::filesystem::path keep_unusable_file_aside(const std::filesystem::path& path);

// The path as UTF-8 text, for messages.
std::string path_to_utf8(const std::filesystem::path& path);

// A German description of a system error code, for messages the user sees.
std::string describe_system_error(int error_code);

}  // namespace tessholm
