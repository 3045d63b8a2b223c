// The window module's entry point (see window_module.h).
#include "console_output.h"
#include "exit_status.h"
#include "tessholm/files/path_text.h"
#include "window/run_gui.h"
#include "window_module.h"

#include <exception>
#include <string>
#include <type_traits>

extern "C" TESSHOLM_WINDOW_MODULE_EXPORT int tessholm_run_window(const char* program_folder,
                                                                 const char* resource_folder) {
    // No exception may leave the module: the executable's runtime could not catch it.
    try {
        // The window waits for its workers as it closes: none runs on when this returns.
        return exit_code(tessholm::run_gui({.root = tessholm::path_from_utf8(program_folder),
                                            .resource_root = tessholm::path_from_utf8(resource_folder)}));
    } catch (const std::exception& failure) {
        tessholm::print_error(std::string("Fehler: ") + failure.what() + "\n");
        return exit_code(tessholm::ExitStatus::failure);
    }
}

// The function's type must match what the executable looks up.
static_assert(std::is_same_v<decltype(&tessholm_run_window), TessholmRunWindow>);
