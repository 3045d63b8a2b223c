// The program's exit statuses, as the terminal, scripts and the task
// scheduler see them. The numbers are part of the command line's contract.
#pragma once

namespace tessholm {

enum class ExitStatus : int {
    // Done: a fetch run, --help, --version, or the window closed (or found
    // open in this session already).
    success = 0,
    // An error ended the program (said on standard error), or the window
    // module could not be loaded.
    failure = 1,
    // What was asked cannot be done as set up: a wrong command line, an
    // unusable config.json, no feed configured, or the window asked of a
    // build without one. Nothing was read or written.
    unusable_setup = 2,
    // A stored update deadline has passed; nothing was run.
    update_required = 3,
    // A headless run was stopped (Ctrl+C and the like) and saved what it had,
    // or stopped while it waited for another run; as shells report an interrupt.
    stopped = 130,
};

// The number handed to the operating system.
constexpr int exit_code(ExitStatus status) { return static_cast<int>(status); }

}  // namespace tessholm
