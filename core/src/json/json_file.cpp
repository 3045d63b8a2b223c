// Reading and writing whole JSON files.
#include "tessholm/json/json_file.h"
#include "tessholm/files/file_reading.h"
#include "tessholm/files/file_replacement.h"
#include "tessholm/files/line_ends.h"
#include "tessholm/text/utf8.h"

#include <algorithm>
#include <system_error>

namespace tessholm {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The line (counted from 1) that holds the byte at offset.
std::size_t line_at(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 +
           static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

std::size_t first_malformed_utf8(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t length = decode_utf8_at(text, position).length;
        if (length == 0) return position;
        position += length;
    }
    return position;
}

bool is_json_white_space_only(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

std::string_view JsonFileText::text() const {
    // Only the view skips the mark; content keeps it. The view points into this object and must
    // not outlive it.
    std::string_view text = content;
    if (text.starts_with(UTF8_BYTE_ORDER_MARK)) text.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    return text;
}

JsonFileText read_json_file_text(const fs::path& path) {
    JsonFileText file;
    std::error_code error;
    // Does not follow a symbolic link, so a link whose target is missing counts as existing and is
    // reported as a problem, not as an absent file.
    const fs::file_status status = fs::symlink_status(path, error);
    if (!fs::exists(status)) return file;
    file.exists = true;
    auto bytes = read_file_bytes(path);
    if (!bytes) {
        file.problem = fs::is_directory(path, error) ? "ein Ordner statt einer Datei" : "nicht lesbar";
        return file;
    }
    file.readable = true;
    file.content = std::move(*bytes);
    return file;
}

// Meant for a text that parse_json has refused, since the last return takes a failure for granted.
// Encoding comes first, then emptiness, so that the more specific reason wins over the general
// one.
std::string json_text_problem(std::string_view text) {
    if (!is_valid_utf8(text))
        return "kein gültiges UTF-8 in Zeile " + std::to_string(line_at(text, first_malformed_utf8(text)));
    if (is_json_white_space_only(text)) return "die Datei ist leer";
    return "kein gültiges JSON in Zeile " + std::to_string(line_at(text, json_error_offset(text)));
}

JsonFileReading read_json_file_checked(const fs::path& path) {
    JsonFileReading reading;
    JsonFileText file = read_json_file_text(path);
    reading.exists = file.exists;
    if (!file.readable) {
        reading.problem = std::move(file.problem);
        return reading;
    }
    reading.value = parse_json(file.text());
    if (!reading.value) reading.problem = json_text_problem(file.text());
    return reading;
}

std::optional<Json> read_json_file(const fs::path& path) { return read_json_file_checked(path).value; }

// The fallback also replaces a file that exists but cannot be read or parsed;
// read_json_file_checked tells these cases apart. A file that holds just null yields null, not the
// fallback.
Json load_json(const fs::path& path, const Json& fallback) {
    auto value = read_json_file(path);
    return value ? std::move(*value) : fallback;
}

// The whole text is built before the file is touched, so an exception while serializing leaves the
// old file in place.
void save_json(const fs::path& path, const Json& value) {
    write_file_atomically(path, with_platform_line_ends(serialize_json(value)));
}

}  // namespace tessholm
