// Paths as UTF-8 text: std::filesystem's u8 forms, as char.
#include "tessholm/files/path_text.h"

namespace tessholm {
namespace fs = std::filesystem;

std::string path_to_utf8(const fs::path& path) {
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path path_from_utf8(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

}  // namespace tessholm
