// Entry point: fixes the program folder, reads the command line and runs
// headless mode or the window.
#include "command_line.h"
#include "console_output.h"
#include "headless.h"
#include "program_folder.h"
#include "tessholm/update/app_version.h"

#if TESSHOLM_WITH_WINDOW
#include "background_work.h"
#include "run_gui.h"
#endif

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>
#endif

namespace {

// The arguments as UTF-8 texts (on Windows from the UTF-16 command line).
std::vector<std::string> utf8_arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i) {
        auto text = std::filesystem::path(wide[i]).u8string();
        arguments.emplace_back(text.begin(), text.end());
    }
    LocalFree(wide);
    return arguments;
#else
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
}

#if TESSHOLM_WITH_WINDOW
// tessholm_alert.exe is a console program, so that --fetch, --help and
// --version write to the terminal that started them and the terminal waits
// for their exit status. Started from Explorer, Windows opens a console for
// this process alone; the window mode closes it at once. Tidenbrief.exe, the
// same program in the GUI subsystem that the Start menu starts, has none.
void close_console_of_our_own() {
#ifdef _WIN32
    DWORD attached[2];
    if (GetConsoleProcessList(attached, 2) == 1) FreeConsole();
#endif
}
#endif

int run(int argc, char** argv) {
    tessholm::fix_program_folders();
    const std::string program_name = "tessholm_alert";
    auto command = tessholm::parse_command_line(utf8_arguments(argc, argv));
    switch (command.action) {
        case tessholm::CommandAction::help: tessholm::print_output(tessholm::help_text(program_name)); return 0;
        case tessholm::CommandAction::version:
            tessholm::print_output(std::string(tessholm::APP_VERSION) + "\n");
            return 0;
        case tessholm::CommandAction::usage_error:
            tessholm::print_error(tessholm::usage_line(program_name) + "\n" + program_name +
                                  ": Fehler: " + command.error + "\n");
            return 2;
        case tessholm::CommandAction::fetch: return tessholm::run_cli(tessholm::ROOT, tessholm::RESOURCE_ROOT);
        case tessholm::CommandAction::window: {
#if TESSHOLM_WITH_WINDOW
            close_console_of_our_own();
            int status = tessholm::run_gui({.root = tessholm::ROOT, .resource_root = tessholm::RESOURCE_ROOT});
            // Workers still running must not meet the static destructors of a
            // normal exit; their files are replaced atomically, so leaving now
            // loses nothing that was already saved.
            if (tessholm::background_work_running()) tessholm::end_process_now(status);
            return status;
#else
            tessholm::print_error("Dieses Programm wurde ohne Fenster gebaut; bitte mit --fetch starten.\n");
            return 2;
#endif
        }
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& failure) {
        tessholm::print_error(std::string("Fehler: ") + failure.what() + "\n");
        return 1;
    }
}
