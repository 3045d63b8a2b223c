// The program folder and the resource folder, fixed once at start.
#pragma once

#include <filesystem>

namespace tessholm {

// The folder of the running executable, absolute, symbolic links resolved.
// All data the program reads and writes lives under it.
extern std::filesystem::path ROOT;
// The folder that holds assets/ with the shipped resources; the same as ROOT.
extern std::filesystem::path RESOURCE_ROOT;

// Sets ROOT and RESOURCE_ROOT from the executable's location.
void fix_program_folders();

// The folder of the running executable file.
std::filesystem::path executable_folder();

}  // namespace tessholm
