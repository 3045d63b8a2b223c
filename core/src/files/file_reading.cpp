// Whole files read at once or in pieces, without the stream's buffer.
#include "tessholm/files/file_reading.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace tessholm {
namespace fs = std::filesystem;

namespace {

// The regular file opened for reading, or null.
std::FILE* open_regular_file(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return nullptr;
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rbe");
#endif
}

}  // namespace

bool read_file_in_pieces(const fs::path& path, const std::function<void(std::string_view)>& read_piece,
                         std::uintmax_t from, std::uintmax_t to, std::size_t piece_size) {
    std::FILE* file = open_regular_file(path);
    if (!file) return false;
    std::setvbuf(file, nullptr, _IONBF, 0);
#ifdef _WIN32
    const bool placed = from == 0 || _fseeki64(file, static_cast<__int64>(from), SEEK_SET) == 0;
#else
    const bool placed = from == 0 || fseeko(file, static_cast<off_t>(from), SEEK_SET) == 0;
#endif
    // Pieces of no bytes would never get anywhere.
    std::string piece(std::max<std::size_t>(piece_size, 1), '\0');
    for (std::uintmax_t position = from; placed && position < to;) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(piece.size(), to - position));
        const std::size_t filled = std::fread(piece.data(), 1, wanted, file);
        if (filled > 0) read_piece(std::string_view(piece.data(), filled));
        if (filled < wanted) break;
        position += filled;
    }
    const bool failed = !placed || std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

std::optional<std::string> read_file_bytes(const fs::path& path) {
    std::error_code error;
    std::FILE* file = open_regular_file(path);
    if (!file) return std::nullopt;
    // Read straight into the result, not through the stream's buffer: the
    // store is tens of megabytes.
    std::setvbuf(file, nullptr, _IONBF, 0);
    std::string content;
    const auto size = fs::file_size(path, error);
    std::size_t filled = 0;
    // The size is a first guess: the file may grow while it is read.
    for (std::size_t capacity = error ? std::size_t{1} << 16 : static_cast<std::size_t>(size) + 1;;
         capacity = content.size() * 2) {
        content.resize(capacity);
        filled += std::fread(content.data() + filled, 1, content.size() - filled, file);
        if (filled < content.size()) break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    content.resize(filled);
    return content;
}

}  // namespace tessholm
