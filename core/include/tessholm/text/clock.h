// Where the time stamps of a run's records come from: the computer's clock,
// or a clock that a test sets so that its runs stamp known times.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace tessholm {

using Clock = std::function<std::chrono::system_clock::time_point()>;

// The computer's clock.
inline std::chrono::system_clock::time_point wall_clock_now() { return std::chrono::system_clock::now(); }

// The time as UTC text "YYYY-MM-DDTHH:MM:SS+00:00" (fraction cut off).
std::string utc_text(std::chrono::system_clock::time_point time);

}  // namespace tessholm
