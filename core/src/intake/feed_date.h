// Feed dates: Internet message date-times (RFC 2822, section 3.3) read into
// the store's UTC time stamps.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessholm {

// Reads a cleaned date text such as "Mon, 06 Jan 2025 09:30:00 +0100" and
// returns it in UTC as "YYYY-MM-DDTHH:MM:SS+00:00". Besides the strict form it
// reads the lenient ones that mail and feed software writes (two-digit years,
// zone names, a zone glued to the time, "06-Jan-25", the month before the day,
// the year after the time, full stops in the time). Dates without a zone, with
// "-0000" or with a zone that is neither a known name nor a number are local
// time. Nothing when the text is no such date or no real calendar time.
std::optional<std::string> internet_date_to_utc(std::string_view text);

}  // namespace tessholm
