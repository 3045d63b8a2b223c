// Text files are written with the platform's line ends: CR LF on Windows.
#pragma once

#include <string>
#include <string_view>

namespace tessholm {

// Text written with "\n" in the platform's line ends.
std::string to_platform_line_ends(std::string_view text);
// The same, taking the text: elsewhere than on Windows it is returned as it is, not copied.
std::string with_platform_line_ends(std::string text);

}  // namespace tessholm
