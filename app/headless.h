// Headless mode: one fetch run without a window.
#pragma once

#include <filesystem>

namespace tessholm {

// Loads the configuration of the program folder `root`, stops when it is
// unusable (2), a stored update deadline has passed (3) or no feed is
// configured (2), and otherwise performs one fetch run and prints its summary (0).
int run_cli(const std::filesystem::path& root, const std::filesystem::path& resource_root);

}  // namespace tessholm
