// A file the program could not use is kept, never silently replaced.
#pragma once

#include <filesystem>

namespace tessholm {

// Keeps an existing file that could not be used as
// "<name>.unbrauchbar-YYYYMMDD-HHMMSS" (local time; "-2", "-3" ... appended
// when that name is taken) beside it, so that a save never silently replaces
// it: a readable file is copied (written atomically, the original stays until
// the save replaces it), anything else at the path is moved there. A file
// already kept with the same bytes (by a run stopped before it replaced the
// file) is not copied again: its copy's path is returned. Returns the new
// path, or empty when nothing was there. Throws FileError.
std::filesystem::path keep_unusable_file_aside(const std::filesystem::path& path);

}  // namespace tessholm
