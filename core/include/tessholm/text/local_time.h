// The computer's local time, for time stamps the user reads and local dates.
#pragma once

#include <ctime>
#include <string>

namespace tessholm {

// The current local calendar time.
std::tm local_time_now();

// The current local time formatted with strftime's format.
std::string format_local_time_now(const char* format);

}  // namespace tessholm
