// The window lives in a module of its own beside the executable, so that the
// command line (--fetch, --help, --version) never loads the toolkit. The
// executable loads the module only to open the window and calls its one
// entry point; nothing but plain C values crosses between the two, as each
// carries its own copy of the C++ runtime on Windows.
#pragma once

#ifdef _WIN32
#define TESSHOLM_WINDOW_MODULE_EXPORT __declspec(dllexport)
#else
#define TESSHOLM_WINDOW_MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Runs the window over the program folder and the resource folder (absolute
// paths, UTF-8) until it closes. Returns the program's exit status.
using TessholmRunWindow = int (*)(const char* program_folder, const char* resource_folder);

}  // extern "C"

namespace tessholm {

// The name under which the module exports its TessholmRunWindow.
inline constexpr char WINDOW_MODULE_ENTRY_POINT[] = "tessholm_run_window";

}  // namespace tessholm
