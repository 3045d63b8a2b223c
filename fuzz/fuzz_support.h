// Checks shared by the fuzz targets. A broken invariant aborts, which
// libFuzzer reports as a crash together with the input.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessholm::fuzz {

// Prints what was expected and aborts when the condition does not hold.
void require(bool condition, std::string_view what);

// A text as clean_text leaves it: one line, white space collapsed, no blank at either end.
bool is_one_clean_line(std::string_view text);

// A folder of its own for this process, removed when the process ends.
const std::filesystem::path& scratch_folder();

// Writes the bytes as the whole file at path, creating its folder.
void write_bytes(const std::filesystem::path& path, std::string_view bytes);

// The whole file at path; aborts when it cannot be read.
std::string read_bytes(const std::filesystem::path& path);

}  // namespace tessholm::fuzz
