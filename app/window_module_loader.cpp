#include "window_module_loader.h"

#include "tessholm/files/path_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tessholm {

TessholmRunWindow load_window_module(const std::filesystem::path& module_file) {
#ifdef _WIN32
    // A damaged file must not bring up the system's own error dialog: the
    // caller says what went wrong.
    DWORD previous_mode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_mode);
    HMODULE module = LoadLibraryExW(module_file.wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    SetThreadErrorMode(previous_mode, nullptr);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<TessholmRunWindow>(
        reinterpret_cast<void*>(GetProcAddress(module, WINDOW_MODULE_ENTRY_POINT)));
#else
    // A path with a slash is opened as it is, never looked up.
    void* module = dlopen(module_file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<TessholmRunWindow>(dlsym(module, WINDOW_MODULE_ENTRY_POINT));
#endif
}

std::string window_module_failure_message(const std::filesystem::path& module_file) {
    return "Das Fenster kann nicht geöffnet werden: " + path_to_utf8(module_file) +
           " fehlt oder lässt sich nicht laden.";
}

}  // namespace tessholm
