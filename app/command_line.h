// The command line: --fetch, --version, -h/--help. Long options may be
// abbreviated to any unambiguous prefix and repeated.
#pragma once

#include <string>
#include <vector>

namespace tessholm {

enum class CommandAction { window, fetch, help, version, usage_error };

struct Command {
    CommandAction action = CommandAction::window;
    std::string error;  // German message for a usage error
};

// Reads the arguments (without the program name). --help and --version act as
// soon as they are met; anything unknown is a usage error.
Command parse_command_line(const std::vector<std::string>& arguments);

std::string usage_line(const std::string& program_name);
std::string help_text(const std::string& program_name);

}  // namespace tessholm
