// Unusable files kept aside under a name of their own.
#include "tessholm/files/unusable_file.h"
#include "tessholm/files/file_reading.h"
#include "tessholm/files/file_replacement.h"
#include "tessholm/files/path_text.h"
#include "tessholm/text/local_time.h"

#include <optional>
#include <string>
#include <system_error>

namespace tessholm {
namespace fs = std::filesystem;
namespace {

// A copy of these bytes kept aside before: a run that set the file aside and
// was stopped before it replaced it leaves one.
std::optional<fs::path> identical_copy(const fs::path& path, const std::string& bytes) {
    const std::string prefix = path.filename().string() + ".unbrauchbar-";
    std::error_code error;
    for (fs::directory_iterator entry(path.parent_path(), error), end; !error && entry != end; entry.increment(error)) {
        const fs::path& candidate = entry->path();
        if (!candidate.filename().string().starts_with(prefix)) continue;
        std::error_code ignored;
        if (!entry->is_regular_file(ignored) || entry->file_size(ignored) != bytes.size()) continue;
        if (const auto kept = read_file_bytes(candidate); kept && *kept == bytes) return candidate;
    }
    return std::nullopt;
}

}  // namespace

fs::path keep_unusable_file_aside(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) return {};
    const auto bytes = read_file_bytes(path);
    if (bytes)
        if (auto kept = identical_copy(path, *bytes)) return *kept;
    const std::string base = path.filename().string() + ".unbrauchbar-" + format_local_time_now("%Y%m%d-%H%M%S");
    fs::path target = path.parent_path() / base;
    for (int n = 2; fs::exists(fs::symlink_status(target, error)); ++n)
        target = path.parent_path() / (base + "-" + std::to_string(n));
    // A file is copied, so that it stays in place until its replacement is
    // complete; anything else (a folder) is moved out of the way.
    if (bytes) {
        write_file_atomically(target, *bytes);
        return target;
    }
    fs::rename(path, target, error);
    if (error)
        throw FileError("Die unbrauchbare Datei " + path_to_utf8(path) +
                        " konnte nicht beiseitegelegt werden: " + describe_system_error(error));
    return target;
}

}  // namespace tessholm
