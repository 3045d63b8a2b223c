// All text the program prints. On a Windows console the UTF-8 text is written
// as UTF-16, so that umlauts show whatever the console's code page; pipes and
// files get the UTF-8 bytes unchanged.
#pragma once

#include <string_view>

namespace tessholm {

void print_output(std::string_view utf8);  // standard output
void print_error(std::string_view utf8);   // standard error

// Standard output is a terminal (a console on Windows), not a pipe or file.
bool output_is_terminal();

}  // namespace tessholm
