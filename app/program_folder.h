// The program folder and the resource folder, fixed once at start. Only main
// reads them: it hands them to headless mode and the window as parameters,
// so that tests run both over folders of their own.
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
