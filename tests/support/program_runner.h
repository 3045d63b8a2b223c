// Runs the real tessholm_alert executable from a program folder of the test's own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessholm::test {

struct ProgramOutput {
    int exit_status = -1;
    std::string standard_output;
    std::string error_output;
    // The most memory the program held at once (its peak resident set), where
    // the system tells it (Linux).
    std::optional<std::size_t> peak_memory_bytes;
};

// Told the whole standard output so far whenever more of it arrives, while the
// program runs (on a thread of its own on Windows).
using OutputWatcher = std::function<void(const std::string& standard_output)>;

// Copies the executable with what stands beside it (the window module, when
// there is one, and assets/) into the folder, making it a program folder.
std::filesystem::path install_program(const std::filesystem::path& folder,
                                      const std::filesystem::path& built = TESSHOLM_EXECUTABLE);

// Told the process id once the program has started.
using StartWatcher = std::function<void(long process_id)>;

// Runs the executable with the arguments and waits for it (at most timeout_seconds).
ProgramOutput run_program(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                          int timeout_seconds = 60, const OutputWatcher& watch_output = {},
                          const StartWatcher& on_started = {});

}  // namespace tessholm::test
