/*
 * Finds the folder of the running executable and keeps it in two globals. Both are empty paths
 * until fix_program_folders has run, so that call must come before they are read.
 */
#include "program_folder.h"

#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tessholm {
namespace fs = std::filesystem;

fs::path ROOT;
fs::path RESOURCE_ROOT;

fs::path executable_folder() {
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) throw std::runtime_error("Der Programmordner konnte nicht ermittelt werden.");
        // A path that does not fit is cut and reported with the full buffer size, so only a
        // smaller length is complete. Otherwise the buffer doubles, from 260 to 520 characters and
        // on.
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    fs::path executable(buffer);
#else
    fs::path executable("/proc/self/exe");
#endif
    std::error_code error;
    fs::path resolved = fs::canonical(executable, error);
    if (error) throw std::runtime_error("Der Programmordner konnte nicht ermittelt werden.");
    return resolved.parent_path();
}

void fix_program_folders() {
    ROOT = executable_folder();
    // Resources are not unpacked elsewhere: they ship beside the executable.
    RESOURCE_ROOT = ROOT;
}

}  // namespace tessholm
