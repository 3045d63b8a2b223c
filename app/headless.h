// Headless mode: one fetch run without a window.
#pragma once

#include "exit_status.h"
#include "tessholm/store/folder_lock.h"

#include <chrono>
#include <filesystem>

namespace tessholm {

// Loads the configuration of the program folder `root`, stops when it is
// unusable (unusable_setup), a stored update deadline has passed
// (update_required) or no feed is configured (unusable_setup), and otherwise
// performs one fetch run and prints its summary (success). While a run of
// another process holds the folder, it says so and waits up to
// lock_wait_limit (then FolderLockTimeout). A run stopped as ConsoleStop says
// ends with stopped; stopped while it waits, it writes nothing.
ExitStatus run_cli(const std::filesystem::path& root, const std::filesystem::path& resource_root,
                   std::chrono::milliseconds lock_wait_limit = FOLDER_LOCK_WAIT_LIMIT);

}  // namespace tessholm
