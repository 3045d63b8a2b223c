// What the window says about the feeds a fetch run could not read.
#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace tessholm {

// Failed feeds listed one per line in the box, the rest counted.
inline constexpr std::size_t LISTED_FEED_FAILURES = 8;

// The warning box's text: a heading, then each error ("{address}: {reason}")
// up to LISTED_FEED_FAILURES, then "… und {n} weitere" for the rest.
QString feed_failures_text(const std::vector<std::string>& feed_errors, std::size_t feed_count);

// The status line's note on how many of the feeds failed.
QString feed_failures_status(std::size_t failed_count, std::size_t feed_count);

}  // namespace tessholm
