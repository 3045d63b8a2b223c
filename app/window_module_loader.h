// Loads the window module from the program folder, for the window action only.
#pragma once

#include "window_module.h"

#include <filesystem>
#include <string>

namespace tessholm {

// The module's entry point, or nullptr when the file is missing, cannot be
// loaded or lacks the entry point. Loads exactly this file, never one found
// along a search path. The module stays loaded until the process ends.
TessholmRunWindow load_window_module(const std::filesystem::path& module_file);

// What the user reads when the module cannot be loaded.
std::string window_module_failure_message(const std::filesystem::path& module_file);

}  // namespace tessholm
