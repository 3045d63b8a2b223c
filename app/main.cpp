// Entry point: fixes the program folder, reads the command line and runs
// headless mode or the window.
#include "command_line.h"
#include "console_output.h"
#include "exit_status.h"
#include "headless.h"
#include "program_folder.h"
#include "tessholm/files/path_text.h"
#include "tessholm/update/app_version.h"

#if TESSHOLM_WITH_WINDOW
#include "window_module_loader.h"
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
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using tessholm::ExitStatus;

// The arguments as UTF-8 texts (on Windows from the UTF-16 command line).
std::vector<std::string> utf8_arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i) arguments.push_back(tessholm::path_to_utf8(wide[i]));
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

// Said on standard error, and by Tidenbrief.exe, which has no console, in a message box.
void report_window_failure(const std::string& message) {
    tessholm::print_error(message + "\n");
#if defined(_WIN32) && TESSHOLM_GUI_SUBSYSTEM
    const auto utf16 = [](const std::string& utf8) { return tessholm::path_from_utf8(utf8).wstring(); };
    MessageBoxW(nullptr, utf16(message).c_str(), utf16("Meldeboje – Tidenbrief").c_str(), MB_OK | MB_ICONERROR);
#endif
}

// Loads the window module beside the executable and runs the window.
int open_window() {
    const std::filesystem::path module_file = tessholm::executable_folder() / TESSHOLM_WINDOW_MODULE_FILE;
    const TessholmRunWindow run_window = tessholm::load_window_module(module_file);
    if (run_window == nullptr) {
        report_window_failure(tessholm::window_module_failure_message(module_file));
        return exit_code(ExitStatus::failure);
    }
    close_console_of_our_own();
    return run_window(tessholm::path_to_utf8(tessholm::ROOT).c_str(),
                      tessholm::path_to_utf8(tessholm::RESOURCE_ROOT).c_str());
}
#endif

int run(int argc, char** argv) {
    tessholm::fix_program_folders();
    const std::string program_name = "tessholm_alert";
    auto command = tessholm::parse_command_line(utf8_arguments(argc, argv));
    switch (command.action) {
        case tessholm::CommandAction::help:
            tessholm::print_output(tessholm::help_text(program_name));
            return exit_code(ExitStatus::success);
        case tessholm::CommandAction::version:
            tessholm::print_output(std::string(tessholm::APP_VERSION) + "\n");
            return exit_code(ExitStatus::success);
        case tessholm::CommandAction::usage_error:
            tessholm::print_error(tessholm::usage_line(program_name) + "\n" + program_name +
                                  ": Fehler: " + command.error + "\n");
            return exit_code(ExitStatus::unusable_setup);
        case tessholm::CommandAction::fetch:
            return exit_code(tessholm::run_cli(tessholm::ROOT, tessholm::RESOURCE_ROOT));
        case tessholm::CommandAction::window: {
#if TESSHOLM_WITH_WINDOW
            return open_window();
#else
            tessholm::print_error("Dieses Programm wurde ohne Fenster gebaut; bitte mit --fetch starten.\n");
            return exit_code(ExitStatus::unusable_setup);
#endif
        }
    }
    return exit_code(ExitStatus::failure);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Page bodies of several mebibytes arrive on several threads at once.
    // glibc would keep such blocks in per-thread heaps once freed, raising
    // its threshold for returning them with every one freed; a fixed one
    // gives them back (bench/fetch_memory_bench.cpp: twenty 15 MiB pages
    // 361 MiB at peak without it, 222 MiB with it). Windows' heap returns
    // blocks this large by itself.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    // glibc opens another heap for each thread that allocates while the
    // others do, up to eight per core, and what one thread frees stays in its
    // heap: the run's steps on all cores then leave megabytes standing. Two
    // heaps keep a blank run over 10,000 records at 2.85 times the store's
    // size (up to 3.0 times with a heap per thread on two cores;
    // bench/blank_fetch_bench.cpp BM_BlankFeedFetchRun), as fast.
    mallopt(M_ARENA_MAX, 2);
#endif
    try {
        return run(argc, argv);
    } catch (const std::exception& failure) {
        tessholm::print_error(std::string("Fehler: ") + failure.what() + "\n");
        return exit_code(ExitStatus::failure);
    }
}
