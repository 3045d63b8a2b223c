/*
 * Formats the current local time through strftime, using the reentrant conversion of each
 * platform.
 */
#include "tessholm/text/local_time.h"

namespace tessholm {

std::tm local_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

std::string format_local_time_now(const char* format) {
    const std::tm local = local_time_now();
    char text[64];
    // Zero when the result and its terminator exceed the buffer, which yields an empty string.
    std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

}  // namespace tessholm
