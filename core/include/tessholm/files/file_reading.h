// Whole files read at once or in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessholm {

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

}  // namespace tessholm
