// Paths as UTF-8 text and back, the same on every platform.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessholm {

// The path as UTF-8 text, for messages.
std::string path_to_utf8(const std::filesystem::path& path);
// The path that UTF-8 text names (on Windows the UTF-16 path, not the ANSI code page's).
std::filesystem::path path_from_utf8(std::string_view text);

}  // namespace tessholm
