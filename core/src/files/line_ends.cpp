// The platform's line ends.
#include "tessholm/files/line_ends.h"

namespace tessholm {

// Puts "\r" before each "\n" on Windows, even one that already follows "\r", and copies the text
// unchanged elsewhere.
std::string to_platform_line_ends(std::string_view text) {
#ifdef _WIN32
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
#else
    return std::string(text);
#endif
}

// Outside Windows a moved-in string passes through without a copy.
std::string with_platform_line_ends(std::string text) {
#ifdef _WIN32
    return to_platform_line_ends(text);
#else
    return text;
#endif
}

}  // namespace tessholm
