// Reading and writing whole JSON files.
#include "tessholm/json/json_file.h"
#include "tessholm/json/files.h"
#include "tessholm/text/utf8.h"

namespace tessholm {
namespace fs = std::filesystem;

namespace {
constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";
}

std::optional<Json> read_json_file(const fs::path& path) {
    auto bytes = read_file_bytes(path);
    if (!bytes) return std::nullopt;
    std::string_view text = *bytes;
    if (text.starts_with(UTF8_BYTE_ORDER_MARK)) text.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    if (!is_valid_utf8(text)) return std::nullopt;
    return parse_json(text);
}

Json load_json(const fs::path& path, const Json& fallback) {
    auto value = read_json_file(path);
    return value ? std::move(*value) : fallback;
}

void save_json(const fs::path& path, const Json& value) {
    write_file_atomically(path, to_platform_line_ends(serialize_json(value)));
}

void keep_aside_unless_usable(const fs::path& path, bool (*usable)(const Json&)) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) return;
    auto value = read_json_file(path);
    if (value && usable(*value)) return;
    keep_unusable_file_aside(path);
}

}  // namespace tessholm
