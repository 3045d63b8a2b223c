// Feed dates as the items carry them in published: Internet message dates in
// UTC, everything unreadable as the cleaned text that the feed wrote.
#include "tessholm/intake/feed_parser.h"

#include "environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace tessholm {
namespace {

// Checks how the date text of a feed item becomes its published field. A row's text goes into a
// one-item RSS document and through the whole parser, so it meets XML decoding and text cleaning
// before it is read as a date. The rows of the first two tables expect the same result in whatever
// zone the machine runs; the last test sets a zone for its own duration, since dates without one
// depend on it.
std::string published_of(const std::string& date) {
    const auto items =
        parse_feed("<rss><channel><item><title>Tessholm</title><link>https://a.example/</link><pubDate>" + date +
                       "</pubDate></item></channel></rss>",
                   "https://a.example/feed");
    return items.at(0).published;
}

// The written text is pasted into the XML as it stands, so a character reference in it is resolved
// by the XML parser before the date is looked at.
struct DateCase {
    const char* written;
    const char* published;
};

TEST(FeedDateTest, ConvertsInternetMessageDatesToUtc) {
    // An offset is subtracted to reach UTC, which can move the day: 23:30 at -0500 is 04:30 on the
    // next day, and 00:15 at +0200 on 1 January is 22:15 on 31 December of the year before.
    const DateCase cases[] = {
        {"Mon, 06 Jan 2025 09:30:00 +0100", "2025-01-06T08:30:00+00:00"},
        {"Tue, 07 Jan 25 10:00 EST", "2025-01-07T15:00:00+00:00"},
        {"  Tue,\n 07 Jan 2025   10:00:00 GMT ", "2025-01-07T10:00:00+00:00"},
        {"mon, 6 JANUARY 2025 9:30:00 pdt", "2025-01-06T16:30:00+00:00"},
        {"06 Jan 2025 09:30:00 Z", "2025-01-06T09:30:00+00:00"},
        {"06 Jan 2025 09:30:00 ut", "2025-01-06T09:30:00+00:00"},
        {"Mon, 06 Jan 2025 23:30:00 -0500", "2025-01-07T04:30:00+00:00"},
        {"Wed, 01 Jan 2025 00:15:00 +0200", "2024-12-31T22:15:00+00:00"},
        {"Thu, 29 Feb 2024 12:00:00 +0000", "2024-02-29T12:00:00+00:00"},
        {"Mon, 06 Jan 2025 09:30:00 +0100 (CET)", "2025-01-06T08:30:00+00:00"},
        {"Mon, 06 Jan 2025 09:30:00 +0530", "2025-01-06T04:00:00+00:00"},
        // Two-digit years: 0 to 68 are 2000 to 2068, 69 to 99 are 1969 to 1999.
        {"07 Jan 68 10:00:00 GMT", "2068-01-07T10:00:00+00:00"},
        {"07 Jan 69 10:00:00 GMT", "1969-01-07T10:00:00+00:00"},
        {"07 Jan 99 10:00:00 GMT", "1999-01-07T10:00:00+00:00"},
        {"07 Jan 00 10:00:00 GMT", "2000-01-07T10:00:00+00:00"},
        // A zone glued to the time.
        {"Mon, 06 Jan 2025 08:30:00+0100", "2025-01-06T07:30:00+00:00"},
        {"Mon, 06 Jan 2025 08:30:00-0230", "2025-01-06T11:00:00+00:00"},
        // Lenient forms that mail and feed software writes.
        {"Mon,06 Jan 2025 09:30:00 GMT", "2025-01-06T09:30:00+00:00"},
        {"06-Jan-25 09:30:00 GMT", "2025-01-06T09:30:00+00:00"},
        {"Jan 06 2025 09:30:00 GMT", "2025-01-06T09:30:00+00:00"},
        {"Mon Jan 06 09:30:00 2025 GMT", "2025-01-06T09:30:00+00:00"},
        {"06 Jan 2025 09.30 GMT", "2025-01-06T09:30:00+00:00"},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(published_of(c.written), c.published) << c.written;
    }
}

TEST(FeedDateTest, KeepsWhatCannotBeReadAsCleanedText) {
    // Several rows lie one step past a limit: hour 24, minute 60, second 60, offset +2400, 29
    // February in a common year. The date in 9999 is valid as written, but five hours later in UTC
    // it would fall in the year 10000.
    const DateCase cases[] = {
        {"2025-01-06T08:30:00Z", "2025-01-06T08:30:00Z"},
        {"06 Okt 2025 10:00:00 +0200", "06 Okt 2025 10:00:00 +0200"},
        {"31 Feb 2025 10:00:00 GMT", "31 Feb 2025 10:00:00 GMT"},
        {"29 Feb 2025 10:00:00 GMT", "29 Feb 2025 10:00:00 GMT"},
        {"Mon, 06 Jan 2025 24:00:00 GMT", "Mon, 06 Jan 2025 24:00:00 GMT"},
        {"Mon, 06 Jan 2025 10:60:00 GMT", "Mon, 06 Jan 2025 10:60:00 GMT"},
        {"Mon, 06 Jan 2025 10:00:60 GMT", "Mon, 06 Jan 2025 10:00:60 GMT"},
        {"Mon, 06 Jan 2025 10:00:00 +2400", "Mon, 06 Jan 2025 10:00:00 +2400"},
        {"Mon, 06 Jan 2025 10:00:00 +99999999999999999999", "Mon, 06 Jan 2025 10:00:00 +99999999999999999999"},
        {"Fri, 31 Dec 9999 23:00:00 -0500", "Fri, 31 Dec 9999 23:00:00 -0500"},
        {"Mon, 06 Jan 2025", "Mon, 06 Jan 2025"},
        {"Mon, 06 Jan 2025 10:00:00:00 GMT", "Mon, 06 Jan 2025 10:00:00:00 GMT"},
        {"gestern&#160;Abend", "gestern Abend"},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(published_of(c.written), c.published) << c.written;
    }
}

// Sets the process's time zone for one test and restores it afterwards.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* rules) {
        // Copied into a string before the change, because the pointer from getenv may no longer
        // hold the old value once the environment is altered.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        test::set_time_zone(rules);
    }
    ~LocalTimeZone() { test::set_time_zone(previous_ ? previous_->c_str() : nullptr); }

private:
    // Empty when TZ was not set at all, which differs from a TZ set to an empty text; the
    // destructor passes nullptr for the first.
    std::optional<std::string> previous_;
};

TEST(FeedDateTest, DatesWithoutAZoneAreLocalTime) {
#ifdef _WIN32
    // The Windows C runtime knows no POSIX rules for the switch to summer time
    // and uses the US dates instead; the cases lie well inside winter and summer under both.
    const LocalTimeZone central_europe("CET-1CEST");
#else
    // POSIX counts offsets westward, so CET-1 is one hour ahead of UTC. Summer time runs from the
    // last Sunday in March to the last Sunday in October, ending at 3:00.
    const LocalTimeZone central_europe("CET-1CEST,M3.5.0,M10.5.0/3");
#endif
    // Ten o'clock local time is 09:00 UTC in January and 08:00 in July. An offset of -0000 is
    // taken as no zone and gives local time, whereas +0000 is UTC and leaves 10:00 unchanged.
    const DateCase cases[] = {
        {"Mon, 06 Jan 2025 10:00:00 -0000", "2025-01-06T09:00:00+00:00"},
        {"Mon, 06 Jan 2025 10:00:00", "2025-01-06T09:00:00+00:00"},
        {"Sun, 06 Jul 2025 10:00:00", "2025-07-06T08:00:00+00:00"},
        {"Sun, 06 Jul 2025 10:00:00 MESZ", "2025-07-06T08:00:00+00:00"},
        {"Sun, 06 Jul 2025 10:00:00 +02:00", "2025-07-06T08:00:00+00:00"},
        {"Sun, 06 Jul 2025 10:00:00 +0000", "2025-07-06T10:00:00+00:00"},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(published_of(c.written), c.published) << c.written;
    }
}

}  // namespace
}  // namespace tessholm
