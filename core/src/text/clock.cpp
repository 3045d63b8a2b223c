/*
 * Formats a system clock time as UTC text in whole seconds, such as 2024-03-05T07:08:09+00:00.
 */
#include "tessholm/text/clock.h"

#include <cstdio>

namespace tessholm {

std::string utc_text(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // Rounding down, not towards zero, keeps times before 1970 right: one second before the epoch
    // gives 1969-12-31 and 23:59:59.
    const auto second = floor<seconds>(time);
    const auto day = floor<days>(second);
    const year_month_day date{day};
    const hh_mm_ss clock_time{second - day};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d+00:00", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock_time.hours().count()), static_cast<int>(clock_time.minutes().count()),
                  static_cast<int>(clock_time.seconds().count()));
    return buffer;
}

}  // namespace tessholm
