// Unusable files kept aside under a name of their own.
#include "tessholm/files/unusable_file.h"
#include "tessholm/files/file_reading.h"
#include "tessholm/files/file_replacement.h"
#include "tessholm/files/path_text.h"
#include "tessholm/text/local_time.h"

#include <system_error>

namespace tessholm {
namespace fs = std::filesystem;

fs::path keep_unusable_file_aside(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) return {};
    const std::string base = path.filename().string() + ".unbrauchbar-" + format_local_time_now("%Y%m%d-%H%M%S");
    fs::path target = path.parent_path() / base;
    for (int n = 2; fs::exists(fs::symlink_status(target, error)); ++n)
        target = path.parent_path() / (base + "-" + std::to_string(n));
    // A file is copied, so that it stays in place until its replacement is
    // complete; anything else (a folder) is moved out of the way.
    if (auto bytes = read_file_bytes(path)) {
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
