// The window module's entry point (see window_module.h).
#include "background_work.h"
#include "console_output.h"
#include "exit_status.h"
#include "run_gui.h"
#include "tessholm/files/path_text.h"
#include "window_module.h"

#include <exception>
#include <string>
#include <type_traits>

extern "C" TESSHOLM_WINDOW_MODULE_EXPORT int tessholm_run_window(const char* program_folder,
                                                                 const char* resource_folder) {
    // No exception may leave the module: the executable's runtime could not catch it.
    try {
        const int status = exit_code(tessholm::run_gui({.root = tessholm::path_from_utf8(program_folder),
                                                        .resource_root = tessholm::path_from_utf8(resource_folder)}));
        // Workers still running must not meet the static destructors of a
        // normal exit; their files are replaced atomically, so leaving now
        // loses nothing that was already saved.
        if (tessholm::background_work_running()) tessholm::end_process_now(status);
        return status;
    } catch (const std::exception& failure) {
        tessholm::print_error(std::string("Fehler: ") + failure.what() + "\n");
        return exit_code(tessholm::ExitStatus::failure);
    }
}

// The function's type must match what the executable looks up.
static_assert(std::is_same_v<decltype(&tessholm_run_window), TessholmRunWindow>);
