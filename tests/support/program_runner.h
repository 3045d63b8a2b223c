// Runs the real tessholm_alert executable from a program folder of the test's own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessholm::test {

struct ProgramOutput {
    int exit_status = -1;
    std::string standard_output;
    std::string error_output;
};

// Copies the built executable and its assets/ into the folder, making it a program folder.
std::filesystem::path install_program(const std::filesystem::path& folder);

// Runs the executable with the arguments and waits for it (at most timeout_seconds).
ProgramOutput run_program(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                          int timeout_seconds = 60);

}  // namespace tessholm::test
